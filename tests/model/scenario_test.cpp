/*
 * Checks the simulated patient and the scripted scenario against hand-counted clock hours and
 * against each other. Several tests drive two patients along different paths and compare the
 * recorded rows or the bytes from save(), so a difference in anything those bytes hold shows up.
 * Rows is the recorder both paths write into. A Refusal converts to true when input was turned
 * down, so ASSERT_FALSE around a call means that the call was accepted. Clock hours count from
 * midnight of day 1: a patient that starts at 06:00 stands at 6, and day 2, 05:00 is 29.
 */
#include "model/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/parenteral_fluids.h"
#include "model_fixture.h"

namespace hydral {
namespace {

// The rows a run hands over: the clock, the status and the state at each.
class Rows final : public RunRecorder {
  public:
    // The state is held by value because the simulation handed to record() runs on afterwards. A
    // pointer or reference here would make every row show the end of the run.
    struct Row {
        double hours;
        PatientStatus status;
        ModelState state;
    };
    void record(const Simulation& s) override {
        rows.push_back({s.clockHours(), s.status(), s.state()});
    }
    // Only the times, as a plain vector, so that a test can compare them with a literal list in
    // one expectation. Doubles are compared exactly, which works because the tests that use this
    // step by half hours or whole hours.
    std::vector<double> hours() const {
        std::vector<double> h;
        for (const Row& row : rows) h.push_back(row.hours);
        return h;
    }
    std::vector<Row> rows;
};

// The first field chooses the daily rhythm and the second the preset, with 0 for no preset. The
// scenario tests compare a default Scenario subject with kNormal, so the two defaults have to
// agree.
const SubjectChoice kNormal{};
const SubjectChoice kSteadySubject{false, 0};

// FreshSubject goes through the settling step by step, while the constructor does it in one go.
// State and clock settings are compared separately, since a patient could reach the right values
// with the wrong time or print code.
TEST(Simulation, TheNormalSubjectIsTheSettledSubjectOfTheDialogue) {
    for (const bool diurnal : {true, false}) {
        testing::FreshSubject manual(diurnal ? testing::kDiurnal : testing::kSteady);
        manual.settle();
        const Simulation simulation(SubjectChoice{diurnal, 0});
        EXPECT_EQ(simulation.state(), manual.state()) << diurnal;
        EXPECT_EQ(simulation.clock(), manual.settings()) << diurnal;
        EXPECT_TRUE(simulation.alive());
        EXPECT_EQ(simulation.clockHours(), 6.0);
    }
}

TEST(Simulation, APresetStartsAfterItsHistoryAtDayOneMorning) {
    struct Case {
        int preset;
        int code;
        float value;
    };
    // Each case names a variable and the value it must still hold once the preset's history has
    // been run. That shows that the history leaves the preset's own change in force rather than
    // returning the variable to normal.
    for (const Case& c :
         {Case{1, kGlomerularFunction, 0.0001f}, Case{2, kKidneyProteinLoss, 9.0f},
          Case{3, kContractilityFactor, 60.0f}, Case{4, kKidneyProteinLoss, 40.0f}}) {
        const Simulation simulation(SubjectChoice{true, c.preset});
        EXPECT_TRUE(simulation.alive()) << c.preset;
        EXPECT_EQ(simulation.clockHours(), 6.0) << c.preset;
        EXPECT_EQ(simulation.state().V(kClockMinutes), 0.0f) << c.preset;
        EXPECT_EQ(simulation.state().V(c.code), c.value) << c.preset;
        EXPECT_EQ(simulation.clock().presetHistory, kNoPresetHistory) << c.preset;
        // The history's print code stays, as in the dialogue, until the user changes it.
        EXPECT_EQ(simulation.clock().printCode, kPrintEvery6th) << c.preset;
    }
    // Ten days of chronic renal failure leave their mark on the urea.
    EXPECT_GT(Simulation(SubjectChoice{true, 2}).state().V(kBloodUrea),
              Simulation(kNormal).state().V(kBloodUrea) * 1.5f);
}

// The count is (hours * 60 + 1) / minutes in whole numbers, taken for each part of at most 240
// hours and then added up. The rounding therefore happens once per part: 250 hours at 7 minutes
// gives 2057 + 85 = 2142, where a single division would give 2143.
TEST(Simulation, RunsAreMadeOfTheDialoguesRunsOfAtMost240Hours) {
    struct Case {
        int hours;
        int minutes;
        std::int64_t iterations;
    };
    for (const Case& c : {
             Case{1, 60, 1}, Case{24, 60, 24}, Case{12, 30, 24},  // (720 + 1) / 30
             Case{240, 5, 2880}, Case{1, 120, 0},  // (60 + 1) / 120 rounds down to nothing
             Case{480, 60, 480},                   // two runs of 240
             Case{250, 7, 2057 + 85},  // (14401 / 7) + (601 / 7), one more than 15001 / 7
         }) {
        EXPECT_EQ(iterationsInRun(c.hours, c.minutes), c.iterations) << c.hours << "@" << c.minutes;
    }

    // A long run leaves the patient as its dialogue runs back to back do.
    Simulation longRun(kNormal);
    Simulation twoRuns(kNormal);
    // The 7-minute interval is chosen because it does not divide 240 hours evenly. With 60 minutes
    // the divided and the undivided run would have the same number of iterations, and the
    // comparison below could not tell them apart.
    ASSERT_FALSE(longRun.run({250, 7, 1000}, nullptr));
    ASSERT_FALSE(twoRuns.run({240, 7, 1000}, nullptr));
    ASSERT_FALSE(twoRuns.run({10, 7, 1000}, nullptr));
    EXPECT_EQ(longRun.save(), twoRuns.save());
}

// Rows are counted over the whole run, not anew in each part of 240 hours. With 300 hours and a
// row every 100, the rows fall at 6 + 100, 6 + 200 and 6 + 300; a count restarted at 240 would
// move the last ones. When the last iteration is also a Kth one it gives one row, not two, and a
// run of no iterations gives none.
TEST(Simulation, RowsFollowEveryKthIterationAndTheLast) {
    struct Case {
        RunPlan plan;
        std::vector<double> hours;
    };
    for (const Case& c : {
             Case{{5, 60, 2}, {8, 10, 11}}, Case{{2, 30, 1}, {6.5, 7, 7.5, 8}},
             Case{{1, 120, 1}, {}},
             Case{{300, 60, 100}, {106, 206, 306}},  // 06:00 + 300 h: day 13, 18:00
         }) {
        Simulation simulation(kNormal);
        Rows rows;
        EXPECT_FALSE(simulation.run(c.plan, &rows));
        EXPECT_EQ(rows.hours(), c.hours) << c.plan.hours;
    }
}

TEST(Simulation, ADeathEndsTheRunWithItsRowAndFindings) {
    Simulation simulation(kSteadySubject);
    ASSERT_FALSE(simulation.setVariable(kContractilityFactor, 0.0));
    Rows rows;
    // A row is due only every 10th iteration and the run has 5, so the single row at 7.0 comes
    // from the death in the first iteration. The remaining four iterations are not run. The run
    // itself is still accepted: a death is a result, not a refusal.
    ASSERT_FALSE(simulation.run({5, 60, 10}, &rows));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].status, PatientStatus::Died);
    EXPECT_EQ(rows.rows[0].hours, 7.0);
    EXPECT_FALSE(simulation.alive());
    EXPECT_TRUE(simulation.findings().has(DeathCause::HeartDisease));
    EXPECT_EQ(simulation.state().V(kPlasmaPotassium), 0.5f);

    // Run on, as after the dialogue's Continue: judged afresh, dead again at once.
    Rows more;
    // The clock goes on from 7 to 8, so one more iteration is computed before the patient is
    // judged again. Nothing has put the contractility factor right, hence the same finding.
    ASSERT_FALSE(simulation.run({5, 60, 10}, &more));
    ASSERT_EQ(more.rows.size(), 1u);
    EXPECT_EQ(more.rows[0].hours, 8.0);
    EXPECT_TRUE(simulation.findings().has(DeathCause::HeartDisease));
}

// Each attempt is made on a new patient, and the bytes before and after must be equal, so a check
// has to come before the first write. The expected reason may be just a fragment, since it is
// searched for within the message. That lets a second case for the same rule name only the bounds.
TEST(Simulation, BadInputIsRefusedNamingTheBoundsAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // The attempt is a function so that each case can call a different method and still share
        // one loop. Lambdas with captures are needed for the NaN, the infinity and the vector of
        // eleven fluids.
        std::function<Refusal(Simulation&)> attempt;
        std::string reason;
    };
    // One more than an order can hold. The fluid and its volume are valid, so only the number of
    // entries can be the ground for refusing it.
    const std::vector<FluidVolume> eleven(11, FluidVolume{1, 10.0});
    const Case cases[] = {
        {"code 0", [](Simulation& s) { return s.setVariable(0, 1.0); },
         "the code must be a whole number between 1 and 120"},
        {"code 121", [](Simulation& s) { return s.setVariable(121, 1.0); }, "between 1 and 120"},
        {"factor above", [](Simulation& s) { return s.setVariable(6, 31.0); },
         "V6 must be a number between 0 and 30"},
        {"factor below", [](Simulation& s) { return s.setVariable(13, -50.5); },
         "V13 must be a number between -50 and 300"},
        {"any other code", [](Simulation& s) { return s.setVariable(48, 16000.5); },
         "V48 must be a number between -100 and 16000"},
        {"NaN", [nan](Simulation& s) { return s.setVariable(4, nan); }, "between 0 and 1000"},
        {"infinity", [inf](Simulation& s) { return s.setVariable(4, -inf); }, "between 0 and 1000"},
        {"beyond any float", [](Simulation& s) { return s.setVariable(48, 1e300); },
         "between -100 and 16000"},
        {"fluid 0",
         [](Simulation& s) {
             return s.orderFluids(std::vector<FluidVolume>{{0, 1.0}}, 1.0);
         },
         "the fluid must be a code between 1 and 11"},
        {"fluid 12",
         [](Simulation& s) {
             return s.orderFluids(std::vector<FluidVolume>{{12, 1.0}}, 1.0);
         },
         "between 1 and 11"},
        {"volume",
         [](Simulation& s) {
             return s.orderFluids(std::vector<FluidVolume>{{1, 32001.0}}, 1.0);
         },
         "a volume must be a number of ml between -32000 and 32000"},
        {"period",
         [](Simulation& s) {
             return s.orderFluids(std::vector<FluidVolume>{{1, 10.0}}, -0.5);
         },
         "the period must be a number of hours between 0 and 48"},
        {"no fluid", [](Simulation& s) { return s.orderFluids({}, 1.0); },
         "an order holds between 1 and 10 fluids"},
        {"eleven fluids", [&eleven](Simulation& s) { return s.orderFluids(eleven, 1.0); },
         "between 1 and 10 fluids"},
        {"no hours",
         [](Simulation& s) {
             return s.run({0, 60, 1}, nullptr);
         },
         "the run must be a whole number of hours between 1 and 786408"},
        {"interval below",
         [](Simulation& s) {
             return s.run({24, 4, 1}, nullptr);
         },
         "the interval must be a whole number of minutes between 5 and 120"},
        {"interval above",
         [](Simulation& s) {
             return s.run({24, 121, 1}, nullptr);
         },
         "between 5 and 120"},
        {"every",
         [](Simulation& s) {
             return s.run({24, 60, 0}, nullptr);
         },
         "every must be a whole number of iterations between 1 and 2147483647"},
        {"past the clock's last day",
         [](Simulation& s) {
             // This length lies within the bounds for a run, 32767 * 24 = 786408 hours, so it
             // passes that check and fails the later one. Starting at hour 6 it would end at
             // 786414, which is day 32768, 06:00.
             return s.run({kLongestScenarioHours, 60, 1}, nullptr);
         },
         "a run of 786408 hours would take the clock past day 32767, the last it counts (it "
         "stands at day 1, 06:00)"},
    };
    for (const Case& c : cases) {
        Simulation simulation(kNormal);
        const std::vector<std::uint8_t> before = simulation.save();
        const Refusal refusal = c.attempt(simulation);
        EXPECT_TRUE(refusal) << c.what;
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos)
            << c.what << ": " << refusal.reason;
        EXPECT_EQ(simulation.save(), before) << c.what;
    }
}

// These checks take doubles, so a fraction can be refused rather than cut off: 2.5 hours must not
// quietly become 2. NaN has to be refused too, although it compares false with both bounds. 241
// hours is accepted because 240 limits only the parts into which a run is divided, not the run.
TEST(RunChecks, RefuseWhatIsNotWhole) {
    EXPECT_FALSE(checkRunHours(240));
    EXPECT_FALSE(checkRunHours(241));
    EXPECT_FALSE(checkIntervalMinutes(7));
    for (const double hours : {2.5, 0.0, -1.0, 786409.0, std::nan("")})
        EXPECT_TRUE(checkRunHours(hours)) << hours;
    for (const double minutes : {7.5, 4.0, 121.0, std::nan("")})
        EXPECT_TRUE(checkIntervalMinutes(minutes)) << minutes;
    // Bounds themselves are accepted, also by the limits of the change option.
    EXPECT_FALSE(checkVariable(6, 30.0));
    EXPECT_FALSE(checkVariable(13, -50.0));
    EXPECT_FALSE(checkOrderPeriod(0.0));
    EXPECT_FALSE(checkOrderPeriod(48.0));
    EXPECT_FALSE(checkFluidVolume(-32000.0));
}

TEST(Simulation, AFluidOrderIsWrittenAsTheDialogueWritesItAndRunsOut) {
    Simulation simulation(kNormal);
    // An earlier order is cancelled, not added to.
    ASSERT_FALSE(simulation.orderFluids(std::vector<FluidVolume>{{7, 50.0}}, 2.0));
    // Each content is the sum over the fluids of volume times concentration, and the rate is
    // volume over period: 2000 ml in 4 hours gives 500 ml/h. The potassium of 0 is what proves the
    // cancelling, as the first order was potassium chloride and neither fluid here carries any.
    ASSERT_FALSE(simulation.orderFluids(std::vector<FluidVolume>{{1, 1000.0}, {5, 1000.0}}, 4.0));
    // A reference, not a copy: the expectations after the later runs and orders read the patient
    // as it stands then. Values needed for a comparison with an earlier moment, such as
    // waterBefore, are therefore copied out first.
    const ModelState& s = simulation.state();
    EXPECT_EQ(s.V(kOrderVolume), 2000.0f);
    EXPECT_EQ(s.V(kOrderSodium), 154.0f);  // 5 % dextrose carries no sodium
    EXPECT_EQ(s.V(kOrderPotassium), 0.0f);
    EXPECT_EQ(s.V(kOrderPeriod), 4.0f);
    EXPECT_EQ(s.V(kOrderRate), 500.0f);  // ml/h
    EXPECT_EQ(s.V(kOrderToGive), 2000.0f);
    EXPECT_EQ(s.V(kLastFluidTyped), 5.0f);

    const float waterBefore = s.V(kTotalBodyWater);
    // The run lasts exactly as long as the order, so the last portion is given in the last
    // iteration. Body water is in litres and the order in millilitres; more than 1 of the 2 litres
    // given must remain.
    ASSERT_FALSE(simulation.run({4, 60, 1}, nullptr));
    EXPECT_EQ(s.V(kOrderToGive), 0.0f);
    EXPECT_EQ(s.V(kOrderRate), 0.0f);  // retired at the completion
    EXPECT_GT(s.V(kTotalBodyWater), waterBefore + 1.0f);

    // A withdrawal of whole blood takes red cells with it.
    ASSERT_FALSE(simulation.orderFluids(std::vector<FluidVolume>{{8, -500.0}}, 10.0));
    // A negative volume turns the sign of every content and of the rate, while the period stays
    // positive: -500 ml over 10 hours is -50 ml/h. The red cells are 45 % of the volume, hence
    // -225.
    EXPECT_EQ(s.V(kOrderVolume), -500.0f);
    EXPECT_EQ(s.V(kOrderSodium), -38.5f);
    EXPECT_EQ(s.V(kOrderRedCells), -225.0f);
    EXPECT_EQ(s.V(kOrderRate), -50.0f);
    const float redCells = s.V(kRedCellVolume);
    ASSERT_FALSE(simulation.run({10, 60, 1}, nullptr));
    EXPECT_LT(s.V(kRedCellVolume), redCells - 200.0f);

    simulation.cancelFluids();
    for (const int code : {kOrderVolume, kOrderSodium, kOrderRedCells, kOrderRate, kOrderToGive})
        EXPECT_EQ(s.V(code), 0.0f) << code;
}

TEST(Simulation, RestoreBringsBackTheStoredPatientAndRevivesIt) {
    Simulation simulation(kSteadySubject);
    // Before any store: the patient as it started.
    const std::vector<std::uint8_t> start = simulation.save();
    // No store() has been called, yet restore() has something to return to, because the starting
    // patient counts as the first stored one. Equal bytes mean that the clock went back as well.
    ASSERT_FALSE(simulation.run({24, 60, 1}, nullptr));
    simulation.restore();
    EXPECT_EQ(simulation.save(), start);

    ASSERT_FALSE(simulation.run({23, 60, 1}, nullptr));  // day 2, 05:00
    simulation.store();
    // A copy taken before the patient is changed, since it is compared after the restore. Binding
    // a reference here would compare the restored state with itself.
    const ModelState stored = simulation.state();
    ASSERT_FALSE(simulation.setVariable(kContractilityFactor, 0.0));
    ASSERT_FALSE(simulation.run({24, 60, 1}, nullptr));
    ASSERT_FALSE(simulation.alive());

    simulation.restore();
    EXPECT_TRUE(simulation.alive());
    EXPECT_EQ(simulation.findings().count, 0u);
    EXPECT_EQ(simulation.clockHours(), 29.0);
    EXPECT_EQ(simulation.state(), stored);
    Rows rows;
    // The hours 30 and 31 follow the stored 29, not the time of death. The restored clock has to
    // drive the next run, not merely be displayed.
    ASSERT_FALSE(simulation.run({2, 60, 1}, &rows));
    EXPECT_EQ(rows.hours(), (std::vector<double>{30, 31}));
}

TEST(Simulation, SavedBytesLoadIntoASimulationThatRunsOnIdentically) {
    Simulation original(SubjectChoice{true, 3});
    ASSERT_FALSE(original.orderFluids(std::vector<FluidVolume>{{10, 500.0}}, 6.0));
    // The order takes 6 hours and only 3 have passed, so the bytes hold an infusion that is half
    // given. The loaded patient must go on with the rest of it to stay equal to the original.
    ASSERT_FALSE(original.run({3, 15, 1}, nullptr));
    original.store();
    const std::vector<std::uint8_t> bytes = original.save();

    std::optional<Simulation> loaded = Simulation::load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->save(), bytes);
    Rows a;
    Rows b;
    // 30 hours at 15 minutes are 120 iterations, with rows at every 7th up to 119 and one more at
    // 120. Comparing states along the way shows where two patients part, which the final bytes
    // alone would not.
    ASSERT_FALSE(original.run({30, 15, 7}, &a));
    ASSERT_FALSE(loaded->run({30, 15, 7}, &b));
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        EXPECT_EQ(a.rows[i].state, b.rows[i].state) << i;
    // The stored patient travels in the bytes too. Without it the loaded simulation would agree
    // during the run and differ only after a restore.
    original.restore();
    loaded->restore();
    EXPECT_EQ(original.save(), loaded->save());
}

TEST(Scenario, TimedActionsAreTheSameAsSteppingThePatient) {
    Scenario scenario;
    scenario.run = {30, 30, 4};
    // The list is deliberately out of time order: the action at hour 0 stands second. Actions are
    // carried out by their time, and the stepped patient below takes the two at hour 12 in the
    // order of the list.
    scenario.actions = {
        {12, FluidOrder{{{1, 2000.0}}, 6.0}},
        {0, VariableChange{kDietSodium, 300.0}},
        {12, VariableChange{kContractilityFactor, 70.0}},
        {20, StoreState{}},
        {25, RestoreState{}},
    };
    ASSERT_FALSE(checkScenario(scenario));
    Rows scripted;
    const Simulation end = runScenario(scenario, Simulation(scenario.subject), scripted);

    Simulation stepped(kNormal);
    Rows manual;
    // The scenario records the patient before anything happens, even before an action at hour 0,
    // so the manual rows need this extra one first. The diet change just below must not show in
    // it.
    manual.record(stepped);
    ASSERT_FALSE(stepped.setVariable(kDietSodium, 300.0));
    // Each call to run() counts its rows from zero, and the scenario does the same for each
    // stretch. The stretch from 20 to 25 hours has 10 iterations, so it gives rows after the 4th,
    // the 8th and the last: 28, 30 and 31.
    ASSERT_FALSE(stepped.run({12, 30, 4}, &manual));
    ASSERT_FALSE(stepped.orderFluids(std::vector<FluidVolume>{{1, 2000.0}}, 6.0));
    ASSERT_FALSE(stepped.setVariable(kContractilityFactor, 70.0));
    ASSERT_FALSE(stepped.run({8, 30, 4}, &manual));
    stepped.store();
    ASSERT_FALSE(stepped.run({5, 30, 4}, &manual));
    stepped.restore();
    ASSERT_FALSE(stepped.run({5, 30, 4}, &manual));

    EXPECT_EQ(scripted.hours(), manual.hours());
    // From 06:00, a row after every 4th half hour of each stretch and at each stretch's end (the
    // stretches end 12, 20, 25 and 30 hours in); the restore takes the clock back to 26 h.
    EXPECT_EQ(scripted.hours(), (std::vector<double>{6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28,
                                                     30, 31, 28, 30, 31}));
    ASSERT_EQ(scripted.rows.size(), manual.rows.size());
    for (std::size_t i = 0; i < manual.rows.size(); ++i)
        EXPECT_EQ(scripted.rows[i].state, manual.rows[i].state) << i;
    EXPECT_EQ(end.save(), stepped.save());
}

// The actions pass through the same limits as direct calls on a patient, but before anything runs.
// The time bound is the length of the run, so an action at the very end is accepted while one an
// hour later is not.
TEST(Scenario, ChecksEveryActionAndItsTime) {
    struct Case {
        TimedAction action;
        std::string reason;
    };
    for (const Case& c : {
             Case{{25, StoreState{}},
                  "an action's time must be a whole number of hours between 0 and 24"},
             Case{{-1, StoreState{}}, "between 0 and 24"},
             Case{{3, VariableChange{6, 31.0}}, "V6 must be a number between 0 and 30"},
             Case{{3, FluidOrder{{{1, 100.0}}, 49.0}}, "between 0 and 48"},
         }) {
        Scenario scenario;
        scenario.actions = {c.action};
        const Refusal refusal = checkScenario(scenario);
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos) << refusal.reason;
    }
    Scenario atTheEnd;
    atTheEnd.actions = {{24, StoreState{}}};
    EXPECT_FALSE(checkScenario(atTheEnd));
}

// A death ends the stretch it happens in, and the actions after it still apply, as the steps
// that make the same run from outside (run, act, run on) have it: a restore revives the patient,
// and a dead patient run on is judged afresh at every iteration.
TEST(Scenario, ADeathEndsItsStretchAndTheActionsAfterItStillApply) {
    struct Case {
        const char* what;
        Action after;
        std::vector<double> hours;
        bool aliveAtTheEnd;
    };
    for (const Case& c : {
             // Both patients die in the first hour of the second stretch, at 9, and the three
             // hours left of that stretch are not made up. The last stretch has 24 - 6 = 18 hours:
             // restored to the start at 6 the patient reaches 24, while the dead one goes one hour
             // further to 10 and dies again.
             Case{"restored", RestoreState{}, {6, 8, 9, 24}, true},
             Case{"run on dead", VariableChange{kDietSodium, 200.0}, {6, 8, 9, 10}, false},
         }) {
        Scenario scenario;
        scenario.subject = kSteadySubject;
        scenario.run = {24, 60, 24};
        scenario.actions = {{2, VariableChange{kContractilityFactor, 0.0}}, {6, c.after}};
        Rows scripted;
        const Simulation end = runScenario(scenario, Simulation(kSteadySubject), scripted);

        Simulation stepped(kSteadySubject);
        Rows manual;
        manual.record(stepped);
        ASSERT_FALSE(stepped.run({2, 60, 24}, &manual));
        ASSERT_FALSE(stepped.setVariable(kContractilityFactor, 0.0));
        ASSERT_FALSE(stepped.run({4, 60, 24}, &manual));
        ASSERT_FALSE(stepped.apply(c.after));
        ASSERT_FALSE(stepped.run({18, 60, 24}, &manual));

        EXPECT_EQ(scripted.hours(), c.hours) << c.what;
        EXPECT_EQ(scripted.hours(), manual.hours()) << c.what;
        ASSERT_EQ(scripted.rows.size(), manual.rows.size()) << c.what;
        for (std::size_t i = 0; i < manual.rows.size(); ++i) {
            EXPECT_EQ(scripted.rows[i].status, manual.rows[i].status) << c.what << i;
            EXPECT_EQ(scripted.rows[i].state, manual.rows[i].state) << c.what << i;
        }
        EXPECT_EQ(scripted.rows[2].status, PatientStatus::Died) << c.what;
        EXPECT_EQ(end.alive(), c.aliveAtTheEnd) << c.what;
        EXPECT_EQ(end.save(), stepped.save()) << c.what;
    }
}

// A recorder that can take no more rows stops the run at once: no further stretch, no further
// iteration.
TEST(Scenario, ARecorderThatHasStoppedEndsIt) {
    class TakesThree final : public RunRecorder {
      public:
        // The row before the first iteration counts as well, so the three rows are those at 6, 7
        // and 8. The restore at hour 24 would set the clock back to 7; the 8 read at the end shows
        // that it was not carried out.
        void record(const Simulation&) override { ++rows; }
        bool stopped() const override { return rows >= 3; }
        int rows = 0;
    };
    Scenario scenario;
    scenario.run = {48, 60, 1};
    scenario.actions = {{1, StoreState{}}, {24, RestoreState{}}};
    TakesThree recorder;
    const Simulation end = runScenario(scenario, Simulation(kNormal), recorder);
    EXPECT_EQ(recorder.rows, 3);
    EXPECT_EQ(end.clockHours(), 8.0);
}

// The 16-bit day: the clock may reach the last minutes of day 32767 but never pass them, judged
// from where it stands, for a run and for every stretch of a scenario.
TEST(Scenario, NoRunTakesTheClockPastItsLastDay) {
    // From day 1 06:00 the longest run ends at 23:00 on day 32767.
    Simulation longest(kNormal);
    // 6 + 786401 = 786407, one hour short of the end of day 32767. The single hour tried
    // afterwards would reach midnight of day 32768 and is refused, though its length is well
    // within the bounds.
    ASSERT_FALSE(longest.run({786401, 60, kMostIterationsPerRow}, nullptr));
    EXPECT_EQ(longest.clock().day, 32767);
    EXPECT_EQ(longest.clock().hour, 23);
    EXPECT_TRUE(longest.run({1, 60, 1}, nullptr));

    struct Case {
        const char* what;
        int hours;
        std::vector<TimedAction> actions;
        bool refused;
    };
    for (const Case& c : {
             Case{"the longest", 786401, {}, false},
             Case{"an hour more", 786402, {}, true},
             // A restore takes the clock back, so the stretches after it may add up to more.
             Case{"restored", 786402, {{0, StoreState{}}, {10, RestoreState{}}}, false},
             // 16000 minutes within the hour move the clock on 266 hours at the next iteration.
             Case{"minutes set ahead",
                  786401,
                  {{786300, VariableChange{kClockMinutes, 16000.0}}},
                  true},
         }) {
        Scenario scenario;
        scenario.run = {c.hours, 60, kMostIterationsPerRow};
        scenario.actions = c.actions;
        // The plain check passes every case because it knows no patient. Whether the clock would
        // go too far depends on where it stands and on stores, restores and clock changes on the
        // way, so that is judged separately with a simulation.
        ASSERT_FALSE(checkScenario(scenario)) << c.what;
        const Refusal refusal = checkScenarioClock(scenario, Simulation(kNormal));
        // In the restored case the clock is back at 6 after 10 hours, and the 786392 hours left
        // end at 786398, below 786408. With the minutes set ahead it stands at 786306, and 266
        // more hours put it past the end.
        EXPECT_EQ(static_cast<bool>(refusal), c.refused) << c.what;
        if (refusal) {
            EXPECT_NE(refusal.reason.find("past day 32767, the last it counts"), std::string::npos)
                << refusal.reason;
        }
    }
}

// Case, outer blanks and the choice of blank, hyphen or underscore do not matter, but the text
// must match a whole key or name. A part such as "saline" finds nothing, nor does a name with a
// letter added, so a slip cannot pick a fluid by chance.
TEST(StandardFluids, AreFoundByKeyOrNameInAnyCase) {
    struct Case {
        const char* text;
        std::optional<int> code;
    };
    for (const Case& c :
         {Case{"isotonic_saline", 1}, Case{"ISOTONIC SALINE", 1}, Case{"  whole blood ", 8},
          Case{"Whole-Blood", 8}, Case{"5% dextrose (or h2o)", 5}, Case{"KCL (2 MEQ PER ML)", 7},
          Case{"potassium_chloride", 7}, Case{"conc.albumin (25g )", 11}, Case{"albumin", 11},
          Case{"saline", std::nullopt}, Case{"", std::nullopt},
          Case{"whole bloodx", std::nullopt}}) {
        EXPECT_EQ(findFluid(c.text), c.code) << c.text;
    }
}

}  // namespace
}  // namespace hydral
