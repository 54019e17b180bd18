/*
 * Checks changeValues and runChange by queueing key lines with type(), making the call, and
 * comparing the model state, the settings, the change log and the screens afterwards. The screens
 * kept in answerScreens, one per typed answer, show what the user saw when prompted, so their
 * number tells how many questions waited for a key. Answers typed ahead on one line add no screen.
 * The tables of cases build a new InterventionFixture for each case, because both functions write
 * to the records they are given and one case would otherwise start from the results of another.
 */
#include "dialogue/change_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogue/intervention_fixture.h"
#include "screen/record_format.h"

namespace hydral::testing {
namespace {

// Copies just the first changeCount entries, since slots past that count are not part of the log.
// A count of zero gives an empty vector.
std::vector<ChangeEntry> changeLog(const StoredSeries& series) {
    return {series.changes.begin(), series.changes.begin() + series.changeCount};
}

// Compares factor, value and time exactly, in the order the changes were made. The size check must
// come first: it returns from this helper before a shorter log can be indexed past its end. It
// does not end the calling test, which goes on with its next line.
void expectLog(const StoredSeries& series, const std::vector<ChangeEntry>& expected) {
    const std::vector<ChangeEntry> log = changeLog(series);
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(log[i].factor, expected[i].factor);
        EXPECT_EQ(log[i].value, expected[i].value);
        EXPECT_EQ(log[i].time, expected[i].time);
    }
}

// A displayed point at time t, so that a replay request has something to replay.
void storeOnePoint(StoredSeries& series, float t) {
    // The callers check replayPending and do not look at these readings, so what counts is that a
    // point exists and at what time.
    SeriesPoint point;
    point.time = t;
    point.systolic = 120.0f;
    point.diastolic = 80.0f;
    point.heartRate = 72.0f;
    storePoint(series, point);
}

// Builds the expected text for a value the test reads at run time, such as the starting value of
// factor 48. Width 8 with 2 decimals matches the dialogue's own column: 100 appears as "  100.00".
std::string fixed(float value, int width, int decimals) {
    return formatF(value, width, decimals);
}

// Inheriting the fixture lets a test use its members directly. Tests that loop over cases leave
// the inherited one aside and create their own.
struct ChangeValues : ::testing::Test, InterventionFixture {};

// The first semicolon ends the list "4 6", and what follows answers the value questions in list
// order: 60 goes to factor 4 and 20 to factor 6.
TEST_F(ChangeValues, TypedAheadValuesAnswerTheValueQuestionsUnseen) {
    type("4 6;60;20\n");
    changeValues(records, choice);

    EXPECT_EQ(state().V(4), 60.0f);
    EXPECT_EQ(state().V(6), 20.0f);
    expectLog(series, {{4, 60.0f, 6.0f}, {6, 20.0f, 6.0f}});
    EXPECT_EQ(choice, RunChoice::Continue);
    // One line answered everything: the only prompt was the first, so no value question ever
    // waited for a key (the script would have run out).
    ASSERT_EQ(answerScreens.size(), 1u);
    // answerRow reads the screen kept at the first wait. rowText, used below, reads the screen as
    // the call left it, when the question has gone from row 21.
    EXPECT_EQ(answerRow(1, 21), " Type number of factors (1-25) to change");
    EXPECT_EQ(answerPens(1, 21), only(colours.prompt));
    EXPECT_EQ(rowText(21), "");
    // Factor 4 was answered from the rest of the line (no notice for it); the answer for factor
    // 6 used the line up, so the type-ahead was over when its notice was due.
    EXPECT_EQ(rowText(18), kRenalArteryNotice1);
    EXPECT_EQ(rowText(19), kRenalArteryNotice2);
    EXPECT_EQ(pens(18), only(colours.warning));
}

// The same two factors in the other order. Factor 6 takes its 20 while "60" is still pending, so
// its notice is left out, and factor 4 then uses up the line.
TEST_F(ChangeValues, NoRenalArteryNoticeWhileTheLineStillAnswers) {
    type("6 4;20;60\n");
    changeValues(records, choice);

    EXPECT_EQ(state().V(6), 20.0f);
    EXPECT_EQ(state().V(4), 60.0f);
    // The last confirmation stands alone on row 18.
    EXPECT_EQ(rowText(18), " Factor   4 =   60.00 (previously =  100.00)");
    EXPECT_EQ(pens(18), only(colours.help));
    EXPECT_EQ(rowText(19), "");
}

// The tenth number is lost together with the eleventh. The askList test with a budget of 10 shows
// the same cut: eleven numbers keep 1 to 9, and the tenth merely ends the list.
TEST_F(ChangeValues, ElevenFactorNumbersChangeOnlyTheFirstNine) {
    const float factor10 = state().V(10);
    const float factor11 = state().V(11);
    std::string keys = "1 2 3 4 5 6 7 8 9 10 11\n";
    // One value line for each of the nine questions. The value has to suit all nine factors, and 7
    // is within the limit of 30 on factor 6.
    for (int i = 0; i < 9; ++i) keys += "7\n";
    type(keys);
    changeValues(records, choice);

    for (int f = 1; f <= 9; ++f) EXPECT_EQ(state().V(f), 7.0f) << "factor " << f;
    EXPECT_EQ(state().V(10), factor10);
    EXPECT_EQ(state().V(11), factor11);
    EXPECT_EQ(series.changeCount, 9);
    // The list, then nine value questions, each shown and prompted for.
    ASSERT_EQ(answerScreens.size(), 10u);
    // Screen 1 is the list, so screen 10 is the ninth value question. The text is cut after
    // "value=" so that the check does not depend on the starting value of factor 9.
    EXPECT_EQ(answerRow(10, 21).substr(0, 27), " Factor   9 (current value=");
}

// 31 is refused and the question waits again, which makes three screens: the list, the first try
// and the second. Just the accepted 25 reaches the state and the log.
TEST_F(ChangeValues, RenalArteryPressureDropAbove30IsRefused) {
    type("6\n31\n25\n");
    changeValues(records, choice);

    EXPECT_EQ(state().V(6), 25.0f);
    expectLog(series, {{6, 25.0f, 6.0f}});
    ASSERT_EQ(answerScreens.size(), 3u);
    EXPECT_EQ(answerRow(2, 21), " Factor   6 (current value=    0.00), specify new value");
    EXPECT_EQ(answerRow(3, 24), " It has to be between     0  and    30 . Try again");
    EXPECT_EQ(answerPens(3, 24), only(colours.warning));
    EXPECT_TRUE(matchesGolden(goldenPath("change_values_factor6.log"), answerTranscript()));
}

// 48 is outside the 1-25 the question offers, yet it is taken. 20000 exceeds the upper bound of
// 16000, while -100 equals the lower bound and passes, so that bound is inclusive.
TEST_F(ChangeValues, OtherVariablesAreWarnedAboutAndTakeTheWideBounds) {
    // Read before the call, which overwrites V(48). Both the question and the confirmation quote
    // this old value.
    const float before = state().V(48);
    type("48\n20000\n-100\n");
    changeValues(records, choice);

    EXPECT_EQ(state().V(48), -100.0f);
    ASSERT_EQ(answerScreens.size(), 3u);
    EXPECT_EQ(answerRow(2, 21),
              " Factor  48 (current value=" + fixed(before, 8, 2) + "), specify new value");
    EXPECT_EQ(answerRow(2, 24), " Variable   48 may be recalculated in the next run");
    EXPECT_EQ(answerPens(2, 24), only(colours.warning));
    // The warning is shown once; a refused value shows the bounds in its place.
    EXPECT_EQ(answerRow(3, 24), " It has to be between  -100  and 16000 . Try again");
    EXPECT_EQ(rowText(18), " Factor  48 = -100.00 (previously =" + fixed(before, 8, 2) + ")");
    EXPECT_EQ(pens(18), only(colours.help));
}

TEST_F(ChangeValues, EscapesAndEnterAlone) {
    struct Case {
        const char* name;
        const char* keys;
        float factor4;  // the normal subject's own value is 100
        float factor5;
        std::size_t logEntries;
    };
    // ENTER alone skips one factor and the next is still asked, so "4 5", ENTER, 70 changes factor
    // 5. The menu escape stops the remaining questions but does not undo a value already accepted:
    // 80 stays in factor 4.
    const Case cases[] = {
        {"menu escape at the list", "*\n", 100.0f, 100.0f, 0},
        {"enter alone at the list", "\n", 100.0f, 100.0f, 0},
        {"enter alone keeps one factor", "4 5\n\n70\n", 100.0f, 70.0f, 1},
        {"menu escape drops the rest of the list", "4 5\n80\n*\n", 80.0f, 100.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterventionFixture f;
        // The expected values in the table rest on both factors starting at 100, so a different
        // start ends the test here.
        ASSERT_EQ(f.state().V(4), 100.0f);
        ASSERT_EQ(f.state().V(5), 100.0f);
        f.type(c.keys);
        changeValues(f.records, f.choice);
        EXPECT_EQ(f.state().V(4), c.factor4);
        EXPECT_EQ(f.state().V(5), c.factor5);
        EXPECT_EQ(changeLog(f.series).size(), c.logEntries);
        EXPECT_EQ(f.choice, RunChoice::Continue);
    }
}

// A minus with no digits but zeros is the number zero: the value, the change log and the
// confirmation carry no sign.
TEST_F(ChangeValues, AMinusBeforeNothingButZerosIsZero) {
    // In "-;" the semicolon ends the lone minus and leaves nothing behind it for another answer.
    for (const char* typed : {"-", "-0", "-0.0", "-.", "-;"}) {
        SCOPED_TRACE(std::string("typed ") + typed);
        InterventionFixture f;
        f.type(std::string("41\n") + typed + "\n");
        changeValues(f.records, f.choice);
        EXPECT_EQ(f.state().V(41), 0.0f);
        // Negative zero compares equal to 0.0f, so the check above would pass with a sign. signbit
        // tells the two apart.
        EXPECT_FALSE(std::signbit(f.state().V(41)));
        ASSERT_EQ(f.series.changeCount, 1);
        EXPECT_FALSE(std::signbit(f.series.changes[0].value));
        EXPECT_EQ(f.rowText(18).substr(0, 35), " Factor  41 =    0.00 (previously =");
    }
}

TEST_F(ChangeValues, HelpShowsTheFactorListAndAsksForAFreshPage) {
    // A replay needs a stored point. The flag is cleared after storing it, so a true value below
    // must come from changeValues.
    storeOnePoint(series, 6.0f);
    series.replayPending = false;
    type("Q\n*\n");
    changeValues(records, choice);

    EXPECT_EQ(choice, RunChoice::ContinueFreshPage);
    EXPECT_TRUE(series.replayPending);
    ASSERT_EQ(answerScreens.size(), 2u);
    EXPECT_EQ(answerRow(2, 1), " Principal Changeable Factors in the Model:");
    EXPECT_EQ(answerRow(2, 18), " See handbook also for detailed list of factors.");
    EXPECT_EQ(answerRow(2, 21), "");  // asked again without the question
    EXPECT_EQ(answerPens(2, 18), only(colours.help));
    // Leaving after the help clears it from the dialogue rows.
    for (int r = 18; r <= 25; ++r) EXPECT_EQ(rowText(r), "") << "row " << r;
}

// A change made at 08:05 must survive the replay request the next menu option makes: the log
// time and the chart's present time are the same hour count.
TEST_F(ChangeValues, ChangesAtFractionalHoursSurviveAReplayRequest) {
    // These minutes give fractions of an hour that a float cannot hold exactly, such as 5/60 =
    // 0.0833. Two ways of working out the same time could therefore differ in the last bit.
    const struct {
        std::int16_t day, hour, minute;
    } clocks[] = {{2, 8, 5}, {2, 8, 8}, {3, 20, 35}, {11, 9, 55}};
    for (const auto& clock : clocks) {
        SCOPED_TRACE(std::to_string(clock.day) + " " + std::to_string(clock.hour) + ":" +
                     std::to_string(clock.minute));
        InterventionFixture f;
        f.settings().day = clock.day;
        f.settings().hour = clock.hour;
        f.settings().minute = clock.minute;
        f.type("1\n150\n");
        changeValues(f.records, f.choice);
        requestChartReplay(f.settings(), f.frame, f.series);
        // The entry must still be in the log after the replay request. Stopping here also keeps
        // changes[0] from being read when the log is empty.
        ASSERT_EQ(f.series.changeCount, 1);
        EXPECT_EQ(f.series.changes[0].time, chartHours(f.settings()));
    }
}

struct RunChange : ::testing::Test, InterventionFixture {};

TEST_F(RunChange, SettingsFromEveryQuestion) {
    struct Case {
        const char* name;
        const char* keys;
        std::int16_t iterations;
        float minutes;
        std::int16_t printCode;
        std::int16_t displayMode;
        // 0 is a real request, made by answering 1 to the timescale question, so it cannot stand
        // for "none". ENTER alone leaves -1.
        float timescale;  // requestedTimescale; -1 = none requested
        std::array<std::int16_t, 8> codes;
        bool customSet;
    };
    // Typed codes replace entries from the front and the others stay: "48 56" gives 48, 56, 48, 32
    // and so on. Answering 78 alone instead brings back the standard set, which differs from this
    // one in its sixth and seventh entries.
    const std::array<std::int16_t, 8> start{78, 77, 48, 32, 34, 74, 71, 35};
    // The lines answer, in order, hours, minutes, print code, display mode, timescale and selected
    // codes. Iterations are hours x 60 / minutes: 240 hours at 5 minutes gives 2880. Display mode
    // 3 skips the timescale question, so the 34 typed after it is read as a code.
    const Case cases[] = {
        {"12 hours at 30 minutes", "12\n30\n1\n1\n2\n\n", 24, 30.0f, 1, 1, 5.0f, start, true},
        {"240 hours at 5 minutes", "240\n5\n3\n2\n7\n\n", 2880, 5.0f, 3, 2, 250.0f, start, true},
        {"enter alone keeps everything", "\n\n1\n\n\n\n", 24, 60.0f, 1, 1, -1.0f, start, true},
        {"selected values 48 56",
         "\n\n2\n1\n1\n48 56\n",
         24,
         60.0f,
         2,
         1,
         0.0f,
         {48, 56, 48, 32, 34, 74, 71, 35},
         true},
        {"78 alone is the standard set",
         "\n\n1\n1\n\n78\n",
         24,
         60.0f,
         1,
         1,
         -1.0f,
         {78, 77, 48, 32, 34, 59, 62, 35},
         false},
        {"selected values only: no timescale",
         "\n\n1\n3\n34\n",
         24,
         60.0f,
         1,
         3,
         -1.0f,
         {34, 77, 48, 32, 34, 74, 71, 35},
         true},
        {"the hidden full listing ends the questions", "\n\n1\n4\n", 24, 60.0f, 1, 4, -1.0f, start,
         true},
        {"one typed-ahead line",
         "12;30;1;1;4;48 56\n",
         24,
         30.0f,
         1,
         1,
         35.0f,
         {48, 56, 48, 32, 34, 74, 71, 35},
         true},
        {"a refused code, then the escape",
         "\n\n1\n1\n\n48 130\n*\n",
         24,
         60.0f,
         1,
         1,
         -1.0f,
         {48, 77, 48, 32, 34, 74, 71, 35},
         true},
        {"escape at the hours", "*\n", 24, 60.0f, 1, 1, -1.0f, start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterventionFixture f;
        // Starts as true so that the false expected after 78 alone has to be set by runChange.
        f.series.customSet = true;
        f.scale.requestedTimescale = kNoTimescaleRequest;
        f.type(c.keys);
        runChange(f.records, f.choice);
        EXPECT_EQ(f.settings().iterationsPerRun, c.iterations);
        // V(81) holds the interval as a fraction of a day, so 30 minutes is 30/1440. The
        // comparison has no tolerance.
        EXPECT_EQ(f.state().V(81), c.minutes / 1440.0f);
        EXPECT_EQ(f.settings().printCode, c.printCode);
        EXPECT_EQ(f.settings().displayMode, c.displayMode);
        EXPECT_EQ(f.scale.requestedTimescale, c.timescale);
        EXPECT_EQ(f.settings().selectedCodes, c.codes);
        EXPECT_EQ(f.series.customSet, c.customSet);
        EXPECT_EQ(f.choice, RunChoice::Continue);
    }
}

TEST_F(RunChange, EveryQuestionOnItsRowsInThePromptColour) {
    // The hours question shows iterations x interval: 24 steps of 30 minutes appear as 12 hours.
    // ENTER alone at both questions then has to lead back to 24 iterations.
    state().V(81) = 30.0f / 1440.0f;
    settings().iterationsPerRun = 24;
    type("\n\n1\n1\n1\n48 56\n");
    runChange(records, choice);

    ASSERT_EQ(answerScreens.size(), 6u);
    EXPECT_EQ(answerRow(1, 22), " (240 max.-currently=  12;  <ENTER> only = no change)");
    EXPECT_EQ(answerRow(2, 22), " (120 max.-currently= 30.;  <ENTER> only = no change)");
    EXPECT_EQ(answerRow(6, 21),
              " Selected values: Type up to 8 nos. (currently  78  77  48  32  34  74  71  35)");
    for (std::size_t n = 1; n <= answerScreens.size(); ++n) {
        SCOPED_TRACE("answer " + std::to_string(n));
        EXPECT_EQ(answerPens(n, 21), only(colours.prompt));
    }
    EXPECT_EQ(settings().iterationsPerRun, 24);  // (12 x 60 + 1) / 30
    EXPECT_TRUE(matchesGolden(goldenPath("run_change.log"), answerTranscript()));
}

// The menu escape and ENTER alone at the display question count as leaving mode 3, just like
// typing a graph mode. Typing 3 again, or going from one graph mode to another, requests nothing.
TEST_F(RunChange, LeavingSelectedValuesOnlyRequestsAReplay) {
    struct Case {
        const char* name;
        std::int16_t modeBefore;
        const char* keys;
        bool replayPending;
    };
    const Case cases[] = {
        {"back to graphs", kSelectedValuesOnly, "\n\n1\n1\n\n\n", true},
        {"menu escape at the display question", kSelectedValuesOnly, "\n\n1\n*\n", true},
        {"enter alone at the display question", kSelectedValuesOnly, "\n\n1\n\n\n", true},
        {"staying with selected values", kSelectedValuesOnly, "\n\n1\n3\n\n", false},
        {"graphs to graphs", kGraphsAndText, "\n\n1\n2\n\n\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterventionFixture f;
        f.settings().displayMode = c.modeBefore;
        storeOnePoint(f.series, 6.0f);
        f.series.replayPending = false;
        f.type(c.keys);
        runChange(f.records, f.choice);
        EXPECT_EQ(f.series.replayPending, c.replayPending);
    }
}

TEST_F(RunChange, SelectedValuesHelpOverTheChartAsksForAFreshPage) {
    storeOnePoint(series, 6.0f);
    series.replayPending = false;
    // Q is typed at the sixth question, selected values, and the empty line after it answers that
    // same question.
    type("\n\n1\n1\n\nQ\n\n");
    runChange(records, choice);

    // The last line is typed under the selected-values help, drawn from row 1 over the chart.
    EXPECT_EQ(answerRow(answerScreens.size(), 1), std::string(kSelectedValuesHelp[0]));
    // ENTER alone changed no codes, so the fresh page is due to the help page having covered the
    // chart.
    EXPECT_EQ(choice, RunChoice::ContinueFreshPage);
    EXPECT_TRUE(series.replayPending);
}

}  // namespace
}  // namespace hydral::testing
