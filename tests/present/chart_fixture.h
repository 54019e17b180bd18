#pragma once
// The run chart over the headless display in 640x480, started as the program starts its screen,
// with a normal subject in place and the main program's run loop to drive it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/colour_roles.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "graphics/world.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "platform/headless_display.h"
#include "platform/png_writer.h"
#include "platform/screen_log.h"
#include "present/run_chart.h"
#include "present/stored_series.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral::testing {

// Nothing in a chart test may wait for a key: the key script is empty, so a wait throws this (the
// headless display's interrupt).
using UnexpectedKeyWait = Interrupted;

inline constexpr int kVgaMode = 0x232;  // 640x480, 16 colours

// What the dialogue's observer does in a run: the chart's display step for every displayed
// iteration; the other two messages are not the chart's.
class ChartObserver final : public ModelObserver {
  public:
    explicit ChartObserver(RunChart& chart) : chart_(chart) {}
    void displayIteration() override {
        hydral::displayIteration(chart_);
        ++displayed;
    }
    void parenteralCompleted(bool) override {}
    void patientDied(const DeathFindings&) override { died = true; }

    int displayed = 0;
    bool died = false;

  private:
    RunChart& chart_;
};

// Display modes 3 and 4: only counts the calls and records the SI state it was shown.
class CountingTables final : public TabulatedOutput {
  public:
    explicit CountingTables(const ModelState& state) : state_(state) {}
    void showSelectedValues() override {
        ++lines;
        shownV35 = state_.V(35);
    }
    void listAllVariables() override { ++listings; }
    int lines = 0;
    int listings = 0;
    float shownV35 = 0.0f;

  private:
    const ModelState& state_;
};

struct ChartFixture {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    TextScreen screen;
    MessageLines lines;
    RunControl control;
    TextRows rows{kit, screen, lines, control};
    ColourRoles colours;
    World world{kit};
    Patient patient;
    StoredSeries series;
    ChartFrame frame;
    ChartScale scale;
    RunChart chart{world, rows, colours, patient, series, frame, scale};
    ChartObserver observer{chart};

    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 0;
    std::int16_t iterationsThisRun = 0;

    // Start-up as the main program does it: the screen, the 60-minute interval, g/mg units and
    // normal rhythm, then a normal subject on a fresh page.
    explicit ChartFixture(float diurnal = 1.0f) {
        kit.initDisplay(-kVgaMode);
        rows.initTextScreen();
        world.area = plotAreaOf(kit);
        rows.setTextColour(colours.foreground);
        rows.setBackgroundColour(colours.background);
        rows.openTextWindow(1);
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(100) = 0.0f;
        patient.state.V(101) = diurnal;
        startSubject();
    }

    // The subject start of the dialogue: the model's part, the presentation store emptied, the
    // automatic timescale; then the page.
    void startSubject() {
        buildSubject(patient, linesSinceOutput, iterationsThisRun);
        emptyStoredSeries(series);
        scale.requestedTimescale = kAutomaticTimescale;
        status = PatientStatus::Alive;
        newChartPage(chart);
        prepareRunChart(chart);
    }

    void runIterations(std::int16_t iterations) {
        runModel(patient, status, linesSinceOutput, iterations, &observer);
    }

    // The settling iteration that follows a subject start.
    void settle() { runIterations(iterationsThisRun); }

    // One Continue: prepare the chart, then a run of iterationsPerRun.
    void continueRun() {
        prepareRunChart(chart);
        runIterations(patient.settings.iterationsPerRun);
    }

    // Continue on a fresh page (RunChoice 3).
    void continueOnFreshPage() {
        newChartPage(chart);
        prepareRunChart(chart);
        series.lastTime = -1.0f;
        runIterations(patient.settings.iterationsPerRun);
    }

    void setClock(int day, int hour, int minute) {
        patient.settings.day = static_cast<std::int16_t>(day);
        patient.settings.hour = static_cast<std::int16_t>(hour);
        patient.settings.minute = static_cast<std::int16_t>(minute);
    }

    const Framebuffer& frameBuffer() const { return kit.frame(); }

    // Text row r (1..25) as the screen log shows it.
    std::string rowText(int row) const {
        std::istringstream all(screenText(kit.frame()));
        std::string line;
        for (int r = 1; r <= row; ++r) std::getline(all, line);
        return line;
    }
};

// The pixel of a world point, as the chart's world transforms put it.
struct Pixel {
    int x;
    int y;
};
inline Pixel pixelOf(const World& world, float x, float y) {
    return {screenX(world, x), screenY(world, y)};
}

}  // namespace hydral::testing
