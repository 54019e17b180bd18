// The whole dialogue over the headless display, driven by key scripts from start-up to Stop.
#include "dialogue/main_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/subject.h"
#include "platform/canvas_display.h"
#include "platform/screen_log.h"
#include "program_fixture.h"
#include "support/golden_picture.h"

namespace hydral::testing {
namespace {

// Option 1, change menu 5, preset n, then the pause after its history run, and Stop.
std::string presetThenStop(int n) {
    return "1\n5\n" + std::to_string(n) + "\n 6\n";
}

// What the display is told the screen shows at each key wait, a run of waits of one kind
// written once: "question chart report".
std::string kindsShown(const std::vector<ScreenKind>& kinds) {
    std::string said;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0 && kinds[i] == kinds[i - 1]) continue;
        if (!said.empty()) said += ' ';
        said += kinds[i] == ScreenKind::Unnamed ? "unnamed" : screenKindName(kinds[i]);
    }
    return said;
}

// Each key wait is named by what the dialogue last put before the user: the question it asks,
// the run chart (the pause after a run), the nurses' and lab reports, a death's findings, the
// inspection tables, the variable listing, the tabulated values of a run.
TEST(MainProgram, EachKeyWaitNamesWhatTheScreenShows) {
    struct Case {
        const char* what;
        std::string keys;
        std::string kinds;
    };
    const Case cases[] = {
        {"a run, its reports, the inspection tables, the listing", startUp(1) + "4\nR\n7\n6\n",
         // The listing is answered at once by the option menu below it.
         "question chart report question table question"},
        {"selected values only", "0\n1\n1\n 6\n", "question table question"},
        // The second run's findings are on its chart before its pause.
        {"a death", startUp(1) + "1\n1\n5\n250\n2\n   5\n",
         "question chart report question report question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFixture f;
        EXPECT_TRUE(f.run(c.keys));
        EXPECT_EQ(kindsShown(f.kindsAtWaits), c.kinds);
    }
}

// With SI units the dialogue shows the patient in SI, but the patient is the same: after the
// conversion back every variable equals the one the g/mg dialogue made, within float rounding.
TEST(MainProgram, APresetInSiUnitsIsTheSamePatient) {
    for (int preset = 1; preset <= 4; ++preset) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        ProgramFixture grams;
        ASSERT_TRUE(grams.run(startUp(1) + presetThenStop(preset)));
        ProgramFixture si;
        ASSERT_TRUE(si.run(startUp(2) + presetThenStop(preset)));
        // Stop leaves the dialogue's unit set in place.
        convertUnits(si.session->patient, UnitDirection::ToGramsAndMilligrams);
        const ModelState& g = grams.session->patient.state;
        const ModelState& s = si.session->patient.state;
        for (int code = 1; code <= kVariableCount; ++code) {
            if (code == 100) continue;  // the unit set itself
            const float tolerance = 1e-4f * std::max(1.0f, std::fabs(g.V(code)));
            EXPECT_NEAR(s.V(code), g.V(code), tolerance) << "V" << code;
        }
        EXPECT_EQ(si.session->patient.settings, grams.session->patient.settings);
    }
}

// A completed preset history is the stored state: backtracking after a day of the preset
// patient's own run brings back that patient at day 1, 06:00, and running on from there is an
// ordinary run again (no second history, no clock reset), so it ends where the first one did.
TEST(MainProgram, BacktrackAfterAPresetReturnsToThePresetPatient) {
    // The preset's pause, a continue, the pause, the two report screens and the complaints.
    const std::string preset = startUp(1) + "1\n5\n1\n 2\n    ";
    ProgramFixture once;
    ASSERT_TRUE(once.run(preset + "6\n"));
    ProgramFixture again;
    ASSERT_TRUE(again.run(preset + "1\n3\n2\n2\n    6\n"));

    const Session& a = *once.session;
    const Session& b = *again.session;
    EXPECT_EQ(b.patient.settings.presetHistory, kNoPresetHistory);
    EXPECT_EQ(b.patient.settings.day, 4);
    EXPECT_EQ(b.patient.settings.hour, 6);
    EXPECT_EQ(b.patient.settings, a.patient.settings);
    for (int code = 1; code <= kVariableCount; ++code)
        EXPECT_EQ(b.patient.state.V(code), a.patient.state.V(code)) << "V" << code;
    EXPECT_EQ(b.series.newest, a.series.newest);
    EXPECT_EQ(b.series.oldest, a.series.oldest);
}

TEST(MainProgram, StartUpAnswersSetUnitsRhythmAndDisplayMode) {
    struct Case {
        const char* name;
        const char* script;
        float units;
        float rhythm;
        std::int16_t displayMode;
    };
    const Case cases[] = {
        {"ENTER alone everywhere", "\n\n\n   6\n", 0.0f, 1.0f, kGraphsAndText},
        {"menu escape at units and rhythm", "1\n*\n*\n   6\n", 0.0f, 1.0f, kGraphsAndText},
        {"introduction 0 skips the pages", "0\n1\n1\n 6\n", 0.0f, 1.0f, kSelectedValuesOnly},
        {"SI, suppressed rhythm", "1\n2\n2\n   6\n", 1.0f, 2.0f, kGraphsAndText},
        {"the rhythm answer as typed", "1\n1.5\n1.5\n   6\n", 0.0f, 1.5f, kGraphsAndText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture f;
        ASSERT_TRUE(f.run(c.script));
        EXPECT_EQ(f.session->V(100), c.units);
        EXPECT_EQ(f.session->V(101), c.rhythm);
        EXPECT_EQ(f.session->patient.settings.displayMode, c.displayMode);
    }
}

// A day of hourly runs from 06:00 ends at 06:00 the next day; restart brings back day 1, 06:00
// and keeps the interval, while only the first selected code returns to 78.
TEST(MainProgram, RunsAdvanceTheClockAndRestartKeepsTheSettings) {
    ProgramFixture f;
    ASSERT_TRUE(f.run(startUp(1) + "2\n   6\n"));
    EXPECT_EQ(f.session->patient.settings.day, 2);
    EXPECT_EQ(f.session->patient.settings.hour, 6);

    ProgramFixture r;
    ASSERT_TRUE(r.run(startUp(1) + "2\n   3\n   6\n"));
    EXPECT_EQ(r.session->patient.settings.day, 1);
    EXPECT_EQ(r.session->patient.settings.hour, 6);
    EXPECT_FLOAT_EQ(r.session->V(81), 1.0f / 24.0f);
}

TEST(MainProgram, TheDeathMenusBacktrackRevivesThePatient) {
    ProgramFixture f;
    // Contractility 2 % kills in the first hour; the death menu continues once (the patient dies
    // again), then backtracks to the first subject at day 1, 06:00.
    ASSERT_TRUE(f.run(startUp(1) + "1\n1\n4\n2\n2\n   2\n   1\n6\n"));
    EXPECT_EQ(f.session->status, PatientStatus::Alive);
    EXPECT_EQ(f.session->patient.settings.day, 1);
    EXPECT_EQ(f.session->patient.settings.hour, 6);
    EXPECT_EQ(f.session->V(4), 100.0f);  // the stored factor
}

// The chart as the option menu shows it after the last run of a session (the keys end with the
// answer 6 to that menu: two key waits before the end).
TEST(MainProgram, ChartPictures) {
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        // Run change: print code 1, display mode 1, timescale 5 (6 day): labels in days.
        {"chart_six_day_timescale", startUp(1) + "1\n4\n\n\n1\n1\n5\n\n2\n   6\n"},
        // Factors 4 and 5 changed at once: their marks stand side by side under the axis.
        {"chart_two_changes_at_once", startUp(1) + "1\n1\n4 5\n80\n90\n2\n   6\n"},
        // A day, a store at day 2 06:00, another day, a backtrack: the fresh page redraws the
        // stored points up to day 2 06:00 before the new day's.
        {"chart_after_backtrack", startUp(1) + "2\n   1\n3\n1\n2\n   1\n3\n2\n2\n   6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture f;
        ASSERT_TRUE(f.run(c.script));
        ASSERT_GE(f.framesAtWaits.size(), 2u);
        expectGoldenPicture(f.framesAtWaits[f.framesAtWaits.size() - 2],
                            std::filesystem::path(HYDRAL_TEST_DIR) / "golden" / c.name);
    }
}

// A page tells a pause (where a tap may stand for any key) from a question by the cursor's mark in
// the frame at the key wait: the mark must show exactly while the line editor waits, at every wait
// of every scripted session (their reports, deaths, complaints, help pages, listings, replots).
TEST(MainProgram, TheFrameAtAKeyWaitShowsTheCursorExactlyWhenALineIsEdited) {
    namespace fs = std::filesystem;
    const fs::path sessions = fs::path(HYDRAL_TEST_DIR) / ".." / "app" / "sessions";
    int pauses = 0;
    int edits = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(sessions)) {
        if (entry.path().extension() != ".keys") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string script{std::istreambuf_iterator<char>(in), {}};
        // The fixture starts after the two title pages, which the first two blanks turn.
        ASSERT_EQ(script.substr(0, 2), "  ");
        ProgramFixture f;
        int wait = 0;
        f.kit.setKeyWaitObserver([&](const Framebuffer& frame) {
            ++wait;
            const bool editing = f.session->screen.cursorEnabled;
            EXPECT_EQ(showsTextCursor(frame), editing) << "wait " << wait;
            ++(editing ? edits : pauses);
        });
        f.run(script.substr(2));
    }
    EXPECT_GT(pauses, 20);
    EXPECT_GT(edits, 100);
}

TEST(MainProgram, AShortScriptEndsThroughTheInterruptPath) {
    ProgramFixture f;
    EXPECT_FALSE(f.run(startUp(1)));
}

}  // namespace
}  // namespace hydral::testing
