#pragma once
// A change-menu dialogue over the headless text screen: a settled normal subject, its chart
// records, the help pages, and the screen as it stood each time a new answer line was awaited
// (the prompt on row 23 still empty), with the pen colours of every row.
#include <cstring>
#include <string>
#include <vector>

#include "dialogue/ask_response.h"
#include "dialogue/change_options.h"
#include "dialogue/dialogue_screen.h"
#include "dialogue/help_texts.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "present/run_chart.h"
#include "present/stored_series.h"

namespace hydral::testing {

struct InterventionFixture : DialogueScreen {
    LineHistory history;
    InfoPages pages{rows, colours, {}};
    AnswerReader input{rows, history, colours, pages};
    Patient patient;
    StoredSeries series;
    ChartFrame frame;
    ChartScale scale;
    ChangeRecords records{input, pages, patient, series, frame, scale};
    RunChoice choice = RunChoice::Continue;

    // One screen per answer line: the text and the pens of rows 1..25 (index 0 unused).
    struct AnswerScreen {
        std::string text;
        std::vector<std::set<int>> pens;
    };
    std::vector<AnswerScreen> answerScreens;

    InterventionFixture() {
        // The normal subject at day 1 06:00 after its settling iteration, as the dialogue sees it.
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(101) = 1.0f;
        std::int16_t linesSinceOutput = 0;
        std::int16_t iterations = 0;
        buildSubject(patient, linesSinceOutput, iterations);
        PatientStatus status = PatientStatus::Alive;
        runModel(patient, status, linesSinceOutput, iterations, nullptr);
        emptyStoredSeries(series);
        frame.pageStartHour = 6;
        frame.pageEndHour = 78;

        kit.setKeyWaitObserver([this](const Framebuffer& shown) {
            if (rowText(23) != " ->" || screen.cursorColumn != 5) return;
            AnswerScreen s{screenText(shown), std::vector<std::set<int>>(26)};
            for (int r = 1; r <= 25; ++r) s.pens[static_cast<std::size_t>(r)] = rowPens(shown, r);
            answerScreens.push_back(std::move(s));
        });
    }

    ModelState& state() { return patient.state; }
    RunSettings& settings() { return patient.settings; }

    // Row r (1..25) of the n-th answer screen (from 1), trailing blanks removed.
    std::string answerRow(std::size_t n, int row) const {
        const std::string& text = answerScreens.at(n - 1).text;
        std::size_t start = 0;
        for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    }
    const std::set<int>& answerPens(std::size_t n, int row) const {
        return answerScreens.at(n - 1).pens.at(static_cast<std::size_t>(row));
    }

    // Every answer screen and the screen now, for a golden file.
    std::string answerTranscript() const {
        std::string all;
        for (std::size_t i = 0; i < answerScreens.size(); ++i)
            all += "--- answer " + std::to_string(i + 1) + "\n" + answerScreens[i].text;
        return all + "--- now\n" + screenText(kit.frame());
    }

    std::set<int> only(int colour) const { return {colour}; }
};

}  // namespace hydral::testing
