#pragma once
// The inspection pages over the headless display in 640x480, with the normal subject after its
// settling iteration, entered as the help-page operation enters them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "graphics/colour_roles.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "platform/screen_log.h"
#include "present/balances.h"
#include "present/variable_tables.h"
#include "screen/line_editor.h"
#include "screen/screen_test_support.h"

namespace hydral::testing {

inline constexpr int kVga = 0x232;  // 640x480, 16 colours

// Stand-ins for the help pages that lead into the tables: each line names its page and number,
// so a test sees which lines were shown where.
inline const std::array<std::string_view, 14> kSelectedValuesFixture{
    " selected 1",  " selected 2",  " selected 3",  " selected 4",  " selected 5",
    " selected 6",  " selected 7",  " selected 8",  " selected 9",  " selected 10",
    " selected 11", " selected 12", " selected 13", " selected 14",
};
inline const std::array<std::string_view, 16> kDescriptionsPage1Fixture{
    " described 1.1",  " described 1.2",  " described 1.3",  " described 1.4",
    " described 1.5",  " described 1.6",  " described 1.7",  " described 1.8",
    " described 1.9",  " described 1.10", " described 1.11", " described 1.12",
    " described 1.13", " described 1.14", " described 1.15", " described 1.16",
};
inline const std::array<std::string_view, 12> kDescriptionsPage2Fixture{
    " described 2.1", " described 2.2",  " described 2.3",  " described 2.4",
    " described 2.5", " described 2.6",  " described 2.7",  " described 2.8",
    " described 2.9", " described 2.10", " described 2.11", " described 2.12",
};
inline const std::array<std::string_view, 9> kDescriptionsPage3Fixture{
    " described 3.1", " described 3.2", " described 3.3", " described 3.4", " described 3.5",
    " described 3.6", " described 3.7", " described 3.8", " described 3.9",
};

struct InspectionFixture : ScreenFixture {
    ColourRoles colours;
    LineHistory history;
    Patient patient;
    InspectionScreen inspection{
        rows, history, colours, patient,
        InspectionTexts{
            kSelectedValuesFixture,
            10,
            {kDescriptionsPage1Fixture, kDescriptionsPage2Fixture, kDescriptionsPage3Fixture}}};

    // The normal subject as the program starts it (60-minute interval, the unit set and rhythm
    // chosen), after its settling iteration; in SI the state is converted as after every run.
    explicit InspectionFixture(bool si = false, float diurnal = 1.0f) : ScreenFixture(kVga) {
        rows.setTextColour(colours.foreground);
        rows.setBackgroundColour(colours.background);
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(100) = si ? 1.0f : 0.0f;
        patient.state.V(101) = diurnal;
        std::int16_t linesSinceOutput = 0;
        std::int16_t iterations = 0;
        buildSubject(patient, linesSinceOutput, iterations);
        PatientStatus status = PatientStatus::Alive;
        runModel(patient, status, linesSinceOutput, iterations, nullptr);
        if (si) convertUnits(patient, UnitDirection::ToSi);
    }

    // What the help-page operation does around the pages of this page number.
    PageOutcome showPages(std::int16_t number) {
        rows.setTextColour(colours.help);
        rows.clearRows(18, 20);
        rows.setTextCursor(1, 18);
        const PageOutcome outcome = showInspectionPages(inspection, InspectionPage{number});
        rows.setTextColour(colours.foreground);
        return outcome;
    }

    // The screen at the key wait that follows the keys: the script runs out there.
    std::string screenAfter(std::int16_t number, const std::string& keys) {
        type(keys);
        try {
            static_cast<void>(showPages(number));
        } catch (const KeysUsedUp&) {
            return screenText(kit.frame());
        }
        ADD_FAILURE() << "the pages returned before the keys [" << keys << "] were used up";
        return {};
    }

    // The pages run to their end with these keys; what they did to the chart.
    PageOutcome outcomeAfter(std::int16_t number, const std::string& keys) {
        type(keys);
        try {
            return showPages(number);
        } catch (const KeysUsedUp&) {
            ADD_FAILURE() << "the pages wanted more keys than [" << keys << "]";
        }
        return PageOutcome::ChartKept;
    }

    // The pen colours of the characters (other than blanks) of a row.
    std::set<int> pensOfRow(int row) const {
        std::set<int> pens;
        const Framebuffer& frame = kit.frame();
        for (int column = 0; column < 80; ++column) {
            const TextCell& cell = frame.cell(column, row - 1);
            if (cell.ch != 0 && cell.ch != ' ') pens.insert(cell.pen);
        }
        return pens;
    }
};

// Rows first..last of a screen text (25 lines, each ended by '\n').
inline std::string rowsOf(const std::string& screen, int first, int last) {
    std::string out;
    int row = 1;
    std::size_t start = 0;
    while (start < screen.size() && row <= last) {
        const std::size_t end = screen.find('\n', start);
        if (row >= first) out += screen.substr(start, end - start + 1);
        start = end + 1;
        ++row;
    }
    return out;
}

// Row r (1..25) of a screen text, without its line end.
inline std::string rowOf(const std::string& screen, int row) {
    std::string line = rowsOf(screen, row, row);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace hydral::testing
