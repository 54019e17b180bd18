/*
 * Types fluid instructions into the dialogue and checks the patient's variables, the screen rows
 * and the change log that result. An order is built in two stages: each volume answered is added
 * to the sums in V42, V43, V44, V117 and V118, and only the answer to the period arms it by
 * setting the rate in V114 and the volume in V115. The FluidTherapy tests call fluidTherapy
 * directly and read its outcome; the ChangeFluids tests go through changeFluids, where the result
 * shows as a log entry, a run choice and a pending replay. Table tests build a fresh fixture for
 * each case, so no state passes between rows.
 */
#include "dialogue/fluid_therapy.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue/intervention_fixture.h"

namespace hydral::testing {
namespace {

// Kept apart from the gtest fixture so that a table test can create one for each case inside its
// loop.
struct FluidDialogue : InterventionFixture {
    FluidOutcome outcome;

    // Queues the keys first, then runs one whole visit to the fluid menu. Repeated calls in a test
    // act on the same patient, so each visit meets what the last one left.
    void give(const std::string& keys) {
        type(keys);
        outcome = fluidTherapy(input, pages, state());
    }
    // An order already armed, so that a cancel has something to clear.
    void armSomeOrder() {
        // 9 is a total no order below produces, so a sum that was not cleared shows up at once.
        // V116 is absent because it records the last code typed and is not part of the order's
        // amounts.
        for (const int code : {42, 43, 44, 114, 115, 117, 118}) state().V(code) = 9.0f;
        // The period gets its own value because a cancel leaves it alone.
        state().V(113) = 3.0f;
    }
};

struct FluidTherapy : ::testing::Test, FluidDialogue {};

// The keys are parenteral fluids, new instructions, codes 1 and 5, a volume for each, and 4 hours.
TEST_F(FluidTherapy, TwoFluidsOverFourHours) {
    armSomeOrder();
    give("1\n1\n1 5\n1000\n1000\n4\n");

    EXPECT_FALSE(outcome.escaped);
    EXPECT_EQ(outcome.logCode, kTherapyGiven);
    EXPECT_EQ(state().V(117), 2000.0f);
    // 1000 ml of saline at 0.154 per ml.
    EXPECT_EQ(state().V(42), 154.0f);  // 5 % dextrose carries no sodium
    EXPECT_EQ(state().V(43), 0.0f);
    EXPECT_EQ(state().V(44), 0.0f);
    EXPECT_EQ(state().V(118), 0.0f);
    EXPECT_EQ(state().V(113), 4.0f);
    // 2000 ml spread over 4 hours.
    EXPECT_EQ(state().V(114), 500.0f);  // ml/h
    EXPECT_EQ(state().V(115), 2000.0f);
    EXPECT_EQ(state().V(116), 5.0f);  // the last code typed

    // Two menu choices, the line of codes, two volumes and the period. Answer screens are numbered
    // from 1, so screen 4 is the first volume question and screen 5 shows the first confirmation
    // above the second question.
    ASSERT_EQ(answerScreens.size(), 6u);
    EXPECT_EQ(answerRow(4, 18), kCancelConfirmation);  // every new order starts from nothing
    EXPECT_EQ(answerRow(4, 21), " How much ISOTONIC SALINE      do you want to give, or,");
    EXPECT_EQ(answerRow(5, 18), " *** 1000.ml ISOTONIC SALINE      will be INFUSED");
    EXPECT_EQ(answerPens(5, 18), only(colours.help));
    EXPECT_EQ(answerRow(5, 21), " How much 5% DEXTROSE (OR H2O) do you want to give, or,");
    EXPECT_EQ(answerPens(5, 22), only(colours.prompt));
    // These rows are read from the screen as it stands after the last answer.
    EXPECT_EQ(rowText(18), " *** 1000.ml 5% DEXTROSE (OR H2O) will be INFUSED");
    EXPECT_EQ(rowText(19), " *** over  4.0 hr");
    EXPECT_EQ(pens(19), only(colours.help));
    EXPECT_TRUE(matchesGolden(goldenPath("fluid_order.log"), answerTranscript()));
}

TEST_F(FluidTherapy, OrdersAndTheirTotals) {
    struct Case {
        const char* name;
        const char* keys;
        float volume;  // V117
        float sodium;  // V42
        float redCells;
        float rate;  // V114
        const char* row18;
    };
    // For blood, -500 ml gives 0.077 x -500 = -38.5 sodium, 0.45 x -500 = -225 red cells and -500
    // / 10 = -50 per hour. A period of 0 is divided as 0.00001, which avoids a division by zero.
    // With the same fluid twice the totals use 200 + 300 = 500, but row 18 shows only the last
    // volume confirmed.
    const Case cases[] = {
        {"withdrawal of whole blood", "1\n1\n8\n-500\n10\n", -500.0f, -38.5f, -225.0f, -50.0f,
         " *** -500.ml  WHOLE BLOOD         will be REMOVED"},
        {"period 0 gives it all in the next iteration", "1\n1\n3\n100\n0\n", 100.0f, 84.7f, 0.0f,
         100.0f / 0.00001f, " ***  100.ml 5.5X ISOTONIC SALINE will be INFUSED"},
        {"a volume of 0 counts as given", "1\n1\n1\n0\n1\n", 0.0f, 0.0f, 0.0f, 0.0f,
         " ***    0.ml ISOTONIC SALINE      will be INFUSED"},
        {"the same fluid twice adds up", "1\n1\n1,1\n200\n300\n2\n", 500.0f, 77.0f, 0.0f, 250.0f,
         " ***  300.ml ISOTONIC SALINE      will be INFUSED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FluidDialogue f;
        // Starts from an armed order, so any old amount left in the sums would spoil the expected
        // totals.
        f.armSomeOrder();
        f.give(c.keys);
        EXPECT_FALSE(f.outcome.escaped);
        EXPECT_EQ(f.state().V(117), c.volume);
        EXPECT_FLOAT_EQ(f.state().V(42), c.sodium);
        EXPECT_EQ(f.state().V(118), c.redCells);
        EXPECT_EQ(f.state().V(114), c.rate);
        EXPECT_EQ(f.state().V(115), c.volume);
        EXPECT_EQ(f.rowText(18), c.row18);
    }
}

TEST_F(FluidTherapy, WholeBloodCarriesPotassiumAndAlbumin) {
    give("1\n1\n8\n-500\n10\n");
    EXPECT_FLOAT_EQ(state().V(43), -1.155f);   // 0.55 x 0.0042 mmol per ml
    EXPECT_FLOAT_EQ(state().V(44), -11.275f);  // 0.55 x 0.041 g per ml
}

TEST_F(FluidTherapy, RestrictThenPushLiftsTheRestriction) {
    // Read beforehand because a restriction must change only the upper limit in V24 and leave the
    // minimum in V25 as it was.
    const float obligatory = state().V(25);
    give("3\n800\n");
    EXPECT_EQ(state().V(24), 800.0f);
    EXPECT_EQ(state().V(25), obligatory);
    EXPECT_EQ(rowText(18), " *** Oral fluids will be restricted to   800. ml/day");
    EXPECT_EQ(pens(18), only(colours.prompt));
    EXPECT_FALSE(outcome.escaped);
    EXPECT_EQ(outcome.logCode, kTherapyGiven);

    // Setting a minimum of 2000 also raises the limit to 24000; with the earlier 800 still in
    // force the two rules would contradict each other.
    give("2\n2000\n");
    EXPECT_EQ(state().V(25), 2000.0f);
    EXPECT_EQ(state().V(24), 24000.0f);
    EXPECT_EQ(rowText(18),
              " *** The nurses will persuade your patient to drink at least  2000. ml/day");
    EXPECT_EQ(pens(18), only(colours.help));

    // Drinking at will means no minimum and the same wide limit.
    give("4\n");
    EXPECT_EQ(state().V(24), 24000.0f);
    EXPECT_EQ(state().V(25), 0.0f);
    EXPECT_EQ(rowText(18), " *** Oral fluids allowed ad lib");
    EXPECT_EQ(pens(18), only(colours.help));
}

// A lone minus is the number zero, shown without a sign.
TEST_F(FluidTherapy, AMinusAloneIsAnIntakeOfZero) {
    give("3\n-\n");
    EXPECT_EQ(rowText(18), " *** Oral fluids will be restricted to     0. ml/day");
    // A floating-point negative zero would print with its minus sign, so this spelling is tried as
    // well.
    give("2\n-0\n");
    EXPECT_EQ(rowText(18),
              " *** The nurses will persuade your patient to drink at least     0. ml/day");
}

TEST_F(FluidTherapy, EnterAloneAtAnIntakeAsksAgain) {
    give("3\n\n1500\n");
    EXPECT_EQ(state().V(24), 1500.0f);
    // The menu choice, the empty line and the 1500.
    EXPECT_EQ(answerScreens.size(), 3u);
}

TEST_F(FluidTherapy, RepeatArmsTheLastOrderAgain) {
    state().V(117) = 1000.0f;
    state().V(113) = 2.0f;
    // The rate and armed volume are zeroed so that the repeat has to work them out again from the
    // total in V117 and the period in V113: 1000 / 2 = 500.
    state().V(114) = 0.0f;
    state().V(115) = 0.0f;
    give("1\n2\n");
    EXPECT_EQ(state().V(114), 500.0f);
    EXPECT_EQ(state().V(115), 1000.0f);
    EXPECT_EQ(rowText(18), " *** Repeat last instructions");
    EXPECT_EQ(rowText(19), " *** over  2.0 hr");
    EXPECT_EQ(outcome.logCode, kTherapyGiven);
}

TEST_F(FluidTherapy, CancelAllClearsTheOrder) {
    armSomeOrder();
    give("1\n3\n");
    for (const int code : {42, 43, 44, 114, 115, 117, 118})
        EXPECT_EQ(state().V(code), 0.0f) << "V" << code;
    EXPECT_EQ(state().V(113), 3.0f);  // the period is not part of the cancel
    EXPECT_EQ(rowText(18), " *** Current therapy cancelled");
    EXPECT_FALSE(outcome.escaped);
    EXPECT_EQ(outcome.logCode, kTherapyCancelled);
}

// The water load skips the code question and fills in code 5 itself, leaving three answers: the
// menu, the volume and the period. The rest is an ordinary order, so the old sums are cleared and
// the rate is 1500 / 3 = 500.
TEST_F(FluidTherapy, WaterLoadIsAnOrderOfDextrose) {
    armSomeOrder();
    give("5\n1500\n3\n");
    EXPECT_EQ(state().V(116), 5.0f);
    EXPECT_EQ(state().V(117), 1500.0f);
    EXPECT_EQ(state().V(42), 0.0f);
    EXPECT_EQ(state().V(114), 500.0f);
    ASSERT_EQ(answerScreens.size(), 3u);
    EXPECT_EQ(answerRow(2, 18), kWaterLoadNote1);
    EXPECT_EQ(answerRow(2, 19), kWaterLoadNote2);
    EXPECT_EQ(answerPens(2, 18), only(colours.help));
    EXPECT_EQ(answerRow(2, 21), " How much 5% DEXTROSE (OR H2O) do you want to give, or,");
    EXPECT_EQ(answerRow(2, 22), kVolumeQuestion2);
}

TEST_F(FluidTherapy, AnEscapeMidOrderGivesNothing) {
    armSomeOrder();
    // The escape comes at the second volume, when the saline is already in the sums but the period
    // has not been asked. The earlier order was cancelled when the new one began, so V114 and V115
    // stay at zero.
    give("1\n1\n1 8\n1000\n*\n");
    EXPECT_TRUE(outcome.escaped);
    EXPECT_EQ(state().V(117), 1000.0f);  // the partial sums stay
    EXPECT_EQ(state().V(42), 154.0f);
    EXPECT_EQ(state().V(114), 0.0f);  // but nothing is armed
    EXPECT_EQ(state().V(115), 0.0f);
}

TEST_F(FluidTherapy, ElevenCodesOnOneLineOrderNine) {
    std::string keys = "1\n1\n1 2 3 4 5 6 7 8 9 10 11\n";
    // Exactly nine volumes are typed. If a tenth fluid were asked about, the 1 meant for the
    // period would be taken as its volume.
    for (int i = 0; i < 9; ++i) keys += "100\n";
    give(keys + "1\n");
    EXPECT_EQ(state().V(117), 900.0f);
    // Three questions, nine volumes, the period.
    EXPECT_EQ(answerScreens.size(), 13u);
    // Answer 12 is the ninth volume, after the three earlier questions, and so belongs to code 9.
    EXPECT_EQ(answerRow(12, 21), " How much PACKED CELLS         do you want to give, or,");
    // The tenth code was read before the budget ran out: it is the last code typed.
    EXPECT_EQ(state().V(116), 10.0f);
}

// V116 is the last code the therapy-code question read, as typed; ENTER alone leaves -999 there and
// an escape leaves what was there.
TEST(FluidTherapyCodes, TheLastCodeReadStaysInV116) {
    struct Case {
        const char* name;
        const char* keys;
        float lastCode;
    };
    const Case cases[] = {
        {"a fraction is kept as typed", "1\n1\n2.5\n100\n1\n", 2.5f},
        {"ENTER alone", "1\n1\n\n", -999.0f},
        {"the fluid list, then ENTER alone", "1\n1\nQ\n\n", -999.0f},
        {"the escape", "1\n1\n*\n", 7.0f},
        {"the escape after a code and a refusal", "1\n1\n3 x\n*\n", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FluidDialogue f;
        // A seed that none of the keys type, so a 7 afterwards proves that nothing was written.
        f.state().V(116) = 7.0f;
        f.give(c.keys);
        EXPECT_EQ(f.state().V(116), c.lastCode);
    }
}

// The ";" after the last code ends the list and carries the volumes and the period over: none of
// their questions is shown or prompted for, and the order is armed from the one line.
TEST_F(FluidTherapy, OneTypedAheadLineWritesTheWholeOrder) {
    armSomeOrder();
    // The volumes net to 1000 - 500 = 500, so the rate is 500 / 4 = 125, while the red cells come
    // from the blood alone.
    give("1;1;1 8;1000;-500;4\n");

    EXPECT_FALSE(outcome.escaped);
    EXPECT_EQ(outcome.logCode, kTherapyGiven);
    EXPECT_EQ(state().V(116), 8.0f);
    EXPECT_EQ(state().V(117), 500.0f);
    EXPECT_EQ(state().V(118), -225.0f);
    EXPECT_EQ(state().V(113), 4.0f);
    EXPECT_EQ(state().V(114), 125.0f);
    // One press of ENTER answers everything, so only one screen is recorded.
    ASSERT_EQ(answerScreens.size(), 1u);
    EXPECT_EQ(rowText(18), " *** -500.ml  WHOLE BLOOD         will be REMOVED");
    EXPECT_EQ(rowText(19), " *** over  4.0 hr");
    EXPECT_EQ(rowText(21), "");
}

struct ChangeFluids : ::testing::Test, InterventionFixture {};

// A given order and an oral rule both log 2, a cancel logs 1, and leaving without an instruction
// logs nothing. The fresh page and the replay depend only on whether the fluid list was shown, not
// on whether an order followed.
TEST_F(ChangeFluids, ResultsAndTheChangeLog) {
    struct Case {
        const char* name;
        const char* keys;
        std::int16_t changes;  // log entries afterwards (value = the log code)
        float logValue;
        RunChoice choice;
        bool replayPending;
    };
    const Case cases[] = {
        {"an order", "1\n1\n1\n500\n2\n", 1, 2.0f, RunChoice::Continue, false},
        {"cancel all", "1\n3\n", 1, 1.0f, RunChoice::Continue, false},
        {"an oral rule", "4\n", 1, 2.0f, RunChoice::Continue, false},
        {"enter alone at the codes", "1\n1\n\n", 0, 0.0f, RunChoice::Continue, false},
        {"escape at the first question", "*\n", 0, 0.0f, RunChoice::Continue, false},
        {"escape at the codes", "1\n1\n*\n", 0, 0.0f, RunChoice::Continue, false},
        {"fluid list, then an order", "1\n1\nQ\n5\n500\n2\n", 1, 2.0f, RunChoice::ContinueFreshPage,
         true},
        {"fluid list, then the escape", "1\n1\nQ\n*\n", 0, 0.0f, RunChoice::ContinueFreshPage,
         true},
        {"fluid list, then enter alone", "1\n1\nq\n\n", 0, 0.0f, RunChoice::ContinueFreshPage,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterventionFixture f;
        f.settings().day = 2;
        f.settings().hour = 8;
        f.settings().minute = 5;
        SeriesPoint point;
        point.time = 30.0f;
        storePoint(f.series, point);
        // Cleared after the point is stored, so a flag found set at the end comes from
        // changeFluids.
        f.series.replayPending = false;
        f.state().V(114) = 300.0f;
        f.type(c.keys);
        changeFluids(f.records, f.choice);
        ASSERT_EQ(f.series.changeCount, c.changes);
        if (c.changes > 0) {
            // The expected time is worked out from the clock set above, day 2 at 08:05, and not
            // from the stored point's 30.
            EXPECT_EQ(f.series.changes[0], (ChangeEntry{0, c.logValue, chartHours(f.settings())}));
        }
        EXPECT_EQ(f.choice, c.choice);
        EXPECT_EQ(f.series.replayPending, c.replayPending);
    }
}

TEST_F(ChangeFluids, TheFluidListCoversTheScreenAndTheQuestionReturns) {
    type("1\n1\nQ\n\n");
    changeFluids(records, choice);
    // The two menu choices, the Q and the empty line. Screen 4 is therefore the one with the list
    // drawn and the codes question back on row 21.
    ASSERT_EQ(answerScreens.size(), 4u);
    EXPECT_EQ(answerRow(4, 1), " Fluids which may be prescribed are:");
    EXPECT_EQ(answerRow(4, 21), kTherapyCodesQuestion);
    EXPECT_EQ(answerPens(4, 21), only(colours.prompt));
    // Enter alone after new instructions: the old order is gone and nothing new is armed.
    EXPECT_EQ(state().V(114), 0.0f);
    // The old order has been dropped, yet no entry is logged, because no new instruction was
    // completed.
    EXPECT_EQ(series.changeCount, 0);
}

}  // namespace
}  // namespace hydral::testing
