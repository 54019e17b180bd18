// runModel from a subject whose factors all take values anywhere within their change bounds and
// whose other variables, any of them, take values anywhere in -100..16000, as a user may type
// them. A bounded number of iterations runs with the run chart drawing every displayed one, so
// whatever the model makes of the values (huge, infinite, not a number) also reaches the chart's
// pixels and its value boxes. No undefined behaviour, no crash, and only printable text on the
// screen.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "graphics/colour_roles.h"
#include "graphics/startup.h"
#include "graphics/world.h"
#include "model/clock.h"
#include "model/limits.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "platform/screen_log.h"
#include "present/run_chart.h"
#include "present/stored_series.h"

namespace {

using hydral::fuzz::require;

class ChartObserver final : public hydral::ModelObserver {
  public:
    explicit ChartObserver(hydral::RunChart& chart) : chart_(chart) {}
    void displayIteration() override { hydral::displayIteration(chart_); }
    void parenteralCompleted(bool) override {}
    void patientDied(const hydral::DeathFindings&) override {}

  private:
    hydral::RunChart& chart_;
};

void checkScreenText(const hydral::Framebuffer& frame) {
    for (char c : hydral::screenText(frame))
        require(c == '\n' || (c >= ' ' && c <= '~'), "only printable text reaches the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    hydral::fuzz::Screen s(0x232);
    hydral::ColourRoles colours;
    hydral::World world{s.kit};
    world.area = hydral::plotAreaOf(s.kit);
    hydral::Patient patient;
    hydral::StoredSeries series;
    hydral::ChartFrame frame;
    hydral::ChartScale scale;
    hydral::RunChart chart{world, s.rows, colours, patient, series, frame, scale};
    ChartObserver observer(chart);

    // The subject as the dialogue builds it: the 60-minute interval, a unit set and a rhythm.
    const std::uint8_t setup = in.byte();
    patient.state.V(81) = hydral::kOneHourInDays;
    patient.state.V(100) = (setup & 1) != 0 ? 1.0f : 0.0f;
    patient.state.V(101) = (setup & 2) != 0 ? 2.0f : 1.0f;
    std::int16_t linesSinceOutput = 0;
    std::int16_t iterationsThisRun = 0;
    hydral::buildSubject(patient, linesSinceOutput, iterationsThisRun);
    hydral::emptyStoredSeries(series);
    scale.requestedTimescale = hydral::kAutomaticTimescale;
    patient.settings.printCode = static_cast<std::int16_t>(1 + (setup >> 2) % 3);
    patient.settings.displayMode =
        (setup & 0x20) != 0 ? hydral::kGraphsOnly : hydral::kGraphsAndText;
    hydral::newChartPage(chart);
    hydral::PatientStatus status = hydral::PatientStatus::Alive;
    if ((setup & 0x40) != 0) {  // settle first, as after every subject start
        hydral::prepareRunChart(chart);
        hydral::runModel(patient, status, linesSinceOutput, iterationsThisRun, &observer);
    }

    for (int code = 1; code <= 25; ++code) {
        const hydral::FactorLimit limit = hydral::factorLimits(code);
        patient.state.V(code) = in.floatIn(limit.lowest, limit.highest, patient.state.V(code));
    }
    const int otherChanges = in.byte() % 9;
    for (int i = 0; i < otherChanges; ++i) {
        const int code = in.inRange(26, 120);
        patient.state.V(code) =
            in.floatIn(hydral::kOtherVariableLimit.lowest, hydral::kOtherVariableLimit.highest,
                       patient.state.V(code));
    }

    // Up to two runs of up to 48 iterations: bounded, whatever the interval has become.
    const int runs = 1 + in.byte() % 2;
    for (int run = 0; run < runs && status == hydral::PatientStatus::Alive; ++run) {
        patient.settings.iterationsPerRun = static_cast<std::int16_t>(1 + in.byte() % 48);
        hydral::prepareRunChart(chart);
        hydral::runModel(patient, status, linesSinceOutput, patient.settings.iterationsPerRun,
                         &observer);
        require(status == hydral::PatientStatus::Alive || status == hydral::PatientStatus::Died,
                "the run ends alive or dead");
    }
    checkScreenText(s.kit.frame());
    return 0;
}
