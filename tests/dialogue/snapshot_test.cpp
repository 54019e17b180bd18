#include "dialogue/snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogue/intervention_fixture.h"
#include "model/subject.h"

namespace hydral::testing {
namespace {

// Remembers the patients a backtrack hands on.
struct RestoreListener final : RunListener {
    void iterationShown(const Patient&, PatientStatus) override {}
    void timelineRestored(const Patient& patient) override { restored.push_back(patient.state); }
    std::vector<ModelState> restored;
};

struct SnapshotDialogue : InterventionFixture {
    Snapshot snapshot;
    RestoreListener listener;
    std::vector<RunListener*> listeners{&listener};
    SnapshotRecords store{input, patient, series, snapshot, listeners};
    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 5;

    void run(std::int16_t iterations) {
        runModel(patient, status, linesSinceOutput, iterations, nullptr);
    }
    float shownUnitSet = 0.0f;  // V100 of the dialogue: 1 for SI

    // A new subject for a dialogue that shows the unit set `unitSet`, stored silently as the main
    // program stores it. Returns the iterations of its settling run.
    std::int16_t storeNewSubject(float unitSet) {
        shownUnitSet = unitSet;
        state().V(kUnitSet) = unitSet;
        std::int16_t iterations = 0;
        buildSubject(patient, linesSinceOutput, iterations);
        storeSilently();
        return iterations;
    }
    void storeSilently() {
        EXPECT_EQ(storeOrBacktrack(store, SnapshotMode::StoreSilently, status, linesSinceOutput),
                  SnapshotResult::Stored);
    }
    void storeWithMessage() {
        EXPECT_EQ(storeOrBacktrack(store, SnapshotMode::StoreWithMessage, status, linesSinceOutput),
                  SnapshotResult::Stored);
    }
    void restore() {
        EXPECT_EQ(storeOrBacktrack(store, SnapshotMode::Restore, status, linesSinceOutput),
                  SnapshotResult::Restored);
    }
    // The model runs in g and mg; the dialogue shows the set chosen.
    void toDialogueUnits() {
        if (shownUnitSet == 1.0f) convertUnits(patient, UnitDirection::ToSi);
    }
    void toModelUnits() {
        if (shownUnitSet == 1.0f) convertUnits(patient, UnitDirection::ToGramsAndMilligrams);
    }
    // The point the chart stores after a displayed iteration.
    void storeChartPoint() {
        SeriesPoint point;
        point.time = chartHours(settings());
        point.systolic = 120.0f;
        point.diastolic = 80.0f;
        point.heartRate = 70.0f;
        storePoint(series, point);
    }
    bool fromDialogue(const std::string& keys, SnapshotMode mode) {
        type(keys);
        return storeOrBacktrackInDialogue(store, frame, mode, status, linesSinceOutput, choice);
    }
};

struct StoreAndBacktrack : ::testing::Test, SnapshotDialogue {};

void expectClock(const RunSettings& s, int day, int hour, int minute) {
    EXPECT_EQ(s.day, day);
    EXPECT_EQ(s.hour, hour);
    EXPECT_EQ(s.minute, minute);
}

TEST_F(StoreAndBacktrack, BackToDayThreeAfterRunningOn) {
    run(47);  // hourly from day 1 06:00
    storeChartPoint();
    expectClock(settings(), 3, 5, 0);
    appendChange(series, 4, 80.0f, chartHours(settings()));
    const StoredSeries seriesAtStore = series;
    const RunSettings settingsAtStore = settings();
    const ModelState stateAtStore = state();

    ASSERT_TRUE(fromDialogue("1\n", SnapshotMode::Ask));
    EXPECT_EQ(choice, RunChoice::Continue);
    EXPECT_EQ(rowText(18), " Stored at this point ****** (Time=  Day   3:    5hrs.  0mins.)");
    EXPECT_EQ(pens(18), only(colours.help));
    EXPECT_EQ(answerRow(1, 21), kStoreQuestion);
    EXPECT_EQ(answerPens(1, 21), only(colours.foreground));  // not the prompt colour

    // Run on to day 4 with other settings, changes and a page break.
    settings().iterationsPerRun = 48;
    settings().displayMode = kGraphsOnly;
    settings().selectedCodes[1] = 56;
    state().V(81) = 30.0f / 1440.0f;
    scale.requestedTimescale = 71.0f;
    run(48);
    storeChartPoint();
    expectClock(settings(), 4, 5, 0);
    appendChange(series, 8, 50.0f, chartHours(settings()));
    frame.pageStartHour = 78;
    frame.pageEndHour = 150;
    status = PatientStatus::Died;

    ASSERT_TRUE(fromDialogue("2\n", SnapshotMode::Ask));
    expectClock(settings(), 3, 5, 0);
    EXPECT_EQ(settings(), settingsAtStore);
    EXPECT_EQ(state(), stateAtStore);            // V81 too: the interval is a model variable
    EXPECT_EQ(scale.requestedTimescale, 71.0f);  // the chart's timescale is not stored
    EXPECT_EQ(status, PatientStatus::Alive);
    EXPECT_EQ(linesSinceOutput, 0);
    // The change log and the ring are those of day 3 05:00.
    EXPECT_EQ(series.changeCount, seriesAtStore.changeCount);
    EXPECT_EQ(series.changes, seriesAtStore.changes);
    EXPECT_EQ(series.newest, seriesAtStore.newest);
    // A fresh page that begins no later than the start of day 3, with the points replayed.
    EXPECT_EQ(frame.pageStartHour, 48);
    EXPECT_EQ(choice, RunChoice::ContinueFreshPage);
    EXPECT_TRUE(series.replayPending);
    EXPECT_EQ(rowText(18),
              " **** Last stored state has been restored (Time now= Day   3:   5hrs.  0mins.)");
    EXPECT_EQ(pens(18), only(colours.help));
}

TEST_F(StoreAndBacktrack, ThePageStartMovesOnlyWhenItLiesAfterTheClock) {
    struct Case {
        std::int16_t pageStart;
        std::int16_t expected;
    };
    // The clock after the restore: day 2 05:00, t = 29.
    const Case cases[] = {{6, 6}, {29, 29}, {30, 24}, {78, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageStart);
        SnapshotDialogue f;
        f.settings().day = 2;
        f.settings().hour = 5;
        f.storeSilently();
        f.frame.pageStartHour = c.pageStart;
        ASSERT_TRUE(f.fromDialogue("", SnapshotMode::Restore));
        EXPECT_EQ(f.frame.pageStartHour, c.expected);
    }
}

// The restored patient is handed on in the model's g and mg units, as the end of the dialogue
// takes it back from SI; a store hands on nothing.
TEST(StoreAndBacktrackListeners, ARestoreHandsOnThePatientInGramsAndMilligrams) {
    for (const float unitSet : {0.0f, 1.0f}) {
        SCOPED_TRACE(unitSet == 0.0f ? "g and mg" : "SI");
        SnapshotDialogue f;
        f.state().V(kUnitSet) = unitSet;
        if (unitSet == 1.0f) convertUnits(f.patient, UnitDirection::ToSi);
        ASSERT_TRUE(f.fromDialogue("1\n", SnapshotMode::Ask));
        EXPECT_TRUE(f.listener.restored.empty());
        f.state().V(48) = 1.0f;
        ASSERT_TRUE(f.fromDialogue("2\n", SnapshotMode::Ask));
        ASSERT_EQ(f.listener.restored.size(), 1u);
        Patient modelUnits = f.patient;
        if (unitSet == 1.0f) convertUnits(modelUnits, UnitDirection::ToGramsAndMilligrams);
        EXPECT_EQ(f.listener.restored[0], modelUnits.state);
        EXPECT_NE(f.listener.restored[0].V(48), 1.0f);
    }
}

// A store draws nothing over the chart, so it must not take back a fresh page that a help page or
// a listing made necessary; a restore always asks for one.
TEST(StoreAndBacktrackChoice, AStoreLeavesTheChoiceAndARestoreAsksForAFreshPage) {
    struct Case {
        const char* name;
        RunChoice before;
        const char* keys;
        RunChoice after;
    };
    const Case cases[] = {
        {"store", RunChoice::Continue, "1\n", RunChoice::Continue},
        {"store after a full-screen page", RunChoice::ContinueFreshPage, "1\n",
         RunChoice::ContinueFreshPage},
        {"restore", RunChoice::Continue, "2\n", RunChoice::ContinueFreshPage},
        {"restore after a full-screen page", RunChoice::ContinueFreshPage, "2\n",
         RunChoice::ContinueFreshPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotDialogue f;
        f.choice = c.before;
        ASSERT_TRUE(f.fromDialogue(c.keys, SnapshotMode::Ask));
        EXPECT_EQ(f.choice, c.after);
    }
}

TEST_F(StoreAndBacktrack, AnEscapeChangesNothing) {
    const ModelState before = state();
    snapshot.settings.day = 9;
    type("*\n");
    EXPECT_EQ(storeOrBacktrack(store, SnapshotMode::Ask, status, linesSinceOutput),
              SnapshotResult::Escaped);
    EXPECT_EQ(snapshot.settings.day, 9);
    EXPECT_EQ(state(), before);

    frame.pageStartHour = 78;
    choice = RunChoice::ContinueFreshPage;
    EXPECT_FALSE(fromDialogue("*\n", SnapshotMode::Ask));
    EXPECT_EQ(frame.pageStartHour, 78);
    EXPECT_EQ(choice, RunChoice::ContinueFreshPage);
}

TEST_F(StoreAndBacktrack, ModesAndWhatTheyLeave) {
    struct Case {
        SnapshotMode mode;
        const char* keys;
        SnapshotResult result;
        const char* row18;
    };
    const Case cases[] = {
        {SnapshotMode::Ask, "1\n", SnapshotResult::Stored,
         " Stored at this point ****** (Time=  Day   1:    6hrs.  0mins.)"},
        {SnapshotMode::Ask, "2\n", SnapshotResult::Restored,
         " **** Last stored state has been restored (Time now= Day   1:   6hrs.  0mins.)"},
        {SnapshotMode::StoreSilently, "", SnapshotResult::Stored, nullptr},  // nothing drawn
        {SnapshotMode::StoreWithMessage, "", SnapshotResult::Stored,
         " Stored at this point ****** (Time=  Day   1:    6hrs.  0mins.)"},
        {SnapshotMode::Restore, "", SnapshotResult::Restored,
         " **** Last stored state has been restored (Time now= Day   1:   6hrs.  0mins.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SnapshotDialogue f;
        f.storeSilently();
        f.markEveryRow();
        f.state().V(4) = 55.0f;  // after the first store
        f.type(c.keys);
        EXPECT_EQ(storeOrBacktrack(f.store, c.mode, f.status, f.linesSinceOutput), c.result);
        std::string untouched = "row 18 ";
        untouched.resize(80, '.');
        EXPECT_EQ(f.rowText(18), c.row18 ? c.row18 : untouched);
        // A store takes the changed factor; a restore brings back the stored one.
        EXPECT_EQ(f.snapshot.state.V(4), c.result == SnapshotResult::Restored ? 100.0f : 55.0f);
        EXPECT_EQ(f.state().V(4), c.result == SnapshotResult::Restored ? 100.0f : 55.0f);
    }
}

// The snapshot of a new subject is taken while the model is in g and mg; restoring it in a
// dialogue that shows SI values, then converting back, must give the subject's own values, not
// values divided by the conversion factors a second time.
TEST(SnapshotUnits, RoundTripInBothUnitSets) {
    for (const float unitSet : {0.0f, 1.0f}) {
        SCOPED_TRACE(unitSet == 0.0f ? "g and mg" : "SI");
        SnapshotDialogue f;
        f.run(f.storeNewSubject(unitSet));  // the settling iteration
        const ModelState newSubject = f.state();

        // A run, then the dialogue in the unit set chosen, and a backtrack from it.
        f.run(30);
        f.toDialogueUnits();
        f.restore();
        f.toModelUnits();

        for (int code = 1; code <= kVariableCount; ++code) {
            SCOPED_TRACE("V" + std::to_string(code));
            const float expected = newSubject.V(code);
            // In SI the nine converted variables went there and back once: an ulp at most.
            EXPECT_LE(std::fabs(f.state().V(code) - expected),
                      unitSet == 1.0f ? std::fabs(expected) * 2e-7f : 0.0f);
        }

        // A store made in the dialogue is restored exactly as the dialogue showed it.
        f.toDialogueUnits();
        const ModelState shown = f.state();
        f.storeWithMessage();
        f.toModelUnits();
        f.run(10);
        f.toDialogueUnits();
        f.restore();
        EXPECT_EQ(f.state(), shown);
    }
}

// The first snapshot is taken while the new subject still waits for its settling iteration, which
// leaves the clock where it is. Going back to it must not make a later run spend one of its
// iterations settling: a day's run from the restored subject is the first day over again.
TEST(SnapshotOfANewSubject, IsTheSubjectAsItsSettlingIterationLeavesIt) {
    for (const float unitSet : {0.0f, 1.0f}) {
        SCOPED_TRACE(unitSet == 0.0f ? "g and mg" : "SI");
        SnapshotDialogue f;
        f.run(f.storeNewSubject(unitSet));  // the settling iteration, as the main program runs it
        f.toDialogueUnits();
        EXPECT_EQ(f.snapshot.settings, f.settings());
        EXPECT_EQ(f.snapshot.state, f.state());

        f.toModelUnits();
        f.run(24);
        const RunSettings dayOneSettings = f.settings();
        const ModelState dayOne = f.state();
        expectClock(dayOneSettings, 2, 6, 0);

        f.toDialogueUnits();
        f.restore();
        f.toModelUnits();
        f.run(24);
        expectClock(f.settings(), 2, 6, 0);
        EXPECT_EQ(f.settings(), dayOneSettings);
        EXPECT_EQ(f.state(), dayOne);
    }
}

// The reference column of the inspection tables is converted with the patient by convertUnits;
// a store or restore must not convert it.
TEST(SnapshotUnits, TheReferenceTableIsNotTouched) {
    SnapshotDialogue f;
    f.state().V(100) = 1.0f;
    std::int16_t iterations = 0;
    buildSubject(f.patient, f.linesSinceOutput, iterations);
    const ReferenceTables before = f.patient.references;
    f.storeSilently();
    f.run(iterations);  // the settling iteration
    // The snapshot holds the SI values of the settled subject: blood urea in mmol/l.
    EXPECT_EQ(f.snapshot.state.V(35), f.state().V(35) * 0.16667f);
    f.restore();
    EXPECT_EQ(referenceTableInUse(f.patient.references, 1.0f), referenceTableInUse(before, 1.0f));
}

}  // namespace
}  // namespace hydral::testing
