/*
 * Runs a fresh subject through the model and checks what a call changes: clock, daily totals,
 * print count, status and fluid order. Most tests first call settle(), which computes one
 * iteration without moving the clock and leaves the print count at 0, then change a setting or
 * variable and call run(). The model reports through the Recorder, which reads the patient at the
 * moment of the call, so its entries also show the order in which the model does its work.
 * Expected hours run on past midnight: 30 is 06:00 of day 2.
 */
#include "model/run_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/reference_tables.h"
#include "model_fixture.h"

namespace hydral {
namespace {

using testing::FreshSubject;
using testing::kDiurnal;
using testing::kSteady;

// Records what the model asked to be shown, with the clock as it stood at that moment.
class Recorder final : public ModelObserver {
  public:
    // Keeps a reference, so the patient has to outlive the recorder; the tests declare the subject
    // first.
    explicit Recorder(const Patient& patient) : patient_(patient) {}

    void displayIteration() override {
        const RunSettings& c = patient_.settings;
        shownAtHour.push_back((c.day - 1) * 24 + c.hour);
    }
    void parenteralCompleted(bool infused) override {
        completions.push_back(infused);
        // Copied here because the model sets V114 to 0 after the completion has been announced.
        v114AtCompletion = patient_.state.V(114);
    }
    void patientDied(const DeathFindings& f) override {
        ++deaths;
        findings = f;
    }

    std::vector<int> shownAtHour;  // hours since 00:00 of day 1
    std::vector<bool> completions;
    float v114AtCompletion = 0.0f;
    int deaths = 0;
    DeathFindings findings;

  private:
    const Patient& patient_;
};

// settle() brings the variables one interval on but leaves the time and the totals as they were.
// newDay is 1 afterwards, which makes the first real iteration start its totals from 0.
TEST(SettlingIteration, KeepsClockBalancesAndTotalsAndStartsNewTotalsNext) {
    FreshSubject subject(kDiurnal);
    const ModelState before = subject.state();
    Recorder recorder(subject.patient);
    subject.settle(&recorder);
    const ModelState& s = subject.state();
    EXPECT_EQ(subject.settings().day, 1);
    EXPECT_EQ(subject.settings().hour, 6);
    EXPECT_EQ(subject.settings().minute, 0);
    EXPECT_EQ(s.V(95), 0.0f);
    EXPECT_EQ(subject.settings().newDay, 1);
    for (int code : {15, 16, 21, 70, 71, 72, 73, 74, 75, 76, 77, 78}) {
        EXPECT_EQ(s.V(code), before.V(code)) << "V" << code;
    }
    // Everything else advanced by one interval.
    for (int code : {17, 18, 19, 20, 26, 86, 89, 91, 96}) {
        EXPECT_NE(s.V(code), before.V(code)) << "V" << code;
    }
    EXPECT_EQ(recorder.shownAtHour, std::vector<int>{6});

    subject.run(1);
    EXPECT_EQ(subject.settings().newDay, 0);
    EXPECT_EQ(subject.settings().hour, 7);
    // The first hour's totals started from 0: sodium intake is 140 mmol/day for 1/24 day.
    EXPECT_EQ(subject.state().V(72), 140.0f * kOneHourInDays);
    EXPECT_EQ(subject.state().V(73), 0.79f * 80.0f * kOneHourInDays + 0.0f * kOneHourInDays);
}

TEST(SettlingIteration, IsShownUnderEveryPrintCode) {
    for (const std::int16_t printCode : {kPrintEvery, kPrintEvery6th, kPrintEvery24th}) {
        FreshSubject subject(kSteady);
        subject.settings().printCode = printCode;
        Recorder recorder(subject.patient);
        subject.settle(&recorder);
        EXPECT_EQ(recorder.shownAtHour.size(), 1u) << printCode;
        EXPECT_EQ(subject.linesSinceOutput, 0) << printCode;
    }
}

struct PrintCase {
    std::int16_t printCode;
    std::int16_t linesBefore;
    std::int16_t iterations;
    std::vector<int> shownAtHour;
};

class PrintCode : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintCode, SelectsTheIterationsShown) {
    const PrintCase& c = GetParam();
    FreshSubject subject(kSteady);
    subject.settle();
    subject.settings().printCode = c.printCode;
    // Set after settle(), which would put it back to 0. With print code 3 and a count of 20, four
    // iterations bring it to 24, so the first display falls at hour 10.
    subject.linesSinceOutput = c.linesBefore;
    Recorder recorder(subject.patient);
    subject.run(c.iterations, &recorder);
    EXPECT_EQ(recorder.shownAtHour, c.shownAtHour);
}

// Runs start at 06:00 of day 1; iteration k ends at hour 6 + k.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintCode,
    ::testing::Values(PrintCase{1, 0, 3, {7, 8, 9}}, PrintCase{0, 0, 2, {7, 8}},
                      PrintCase{2, 0, 24, {12, 18, 24, 30}},
                      // Left above 6 by print code 3: nothing until the count reaches 24.
                      PrintCase{2, 10, 24, {20, 26}}, PrintCase{3, 0, 50, {30, 54}},
                      PrintCase{3, 20, 10, {10}}));

TEST(DisplayPath, NeedsAMessageLevelAndNoSilentRunButAlwaysResetsTheCount) {
    struct Case {
        std::int16_t messageLevel;
        bool silentRun;
        std::size_t shown;
    };
    // The print count returns to 0 even when nothing is shown, so output that is switched on later
    // does not meet an old count.
    for (const Case& c :
         {Case{1, false, 2}, Case{0, false, 0}, Case{1, true, 0}, Case{2, false, 2}}) {
        FreshSubject subject(kSteady);
        subject.settle();
        subject.patient.control.messageLevel = c.messageLevel;
        subject.patient.control.silentRun = c.silentRun;
        Recorder recorder(subject.patient);
        subject.run(2, &recorder);
        EXPECT_EQ(recorder.shownAtHour.size(), c.shown) << c.messageLevel << "/" << c.silentRun;
        EXPECT_EQ(subject.linesSinceOutput, 0);
    }
}

// Shown every 6th time, these 72 iterations would bring 12 displays; the history holds them back
// and gives one. That one is recorded at hour 6, not 78, so the clock must be set back before the
// display.
TEST(PresetHistory, IsShownOnlyAtItsEndWithTheClockBackAtDayOneMorning) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.settings().presetHistory = kPresetHistoryRunning;
    subject.settings().printCode = kPrintEvery6th;
    Recorder recorder(subject.patient);
    subject.run(72, &recorder);
    ASSERT_EQ(subject.status, PatientStatus::Alive);
    EXPECT_EQ(recorder.shownAtHour, std::vector<int>{6});
    EXPECT_EQ(subject.settings().day, 1);
    EXPECT_EQ(subject.settings().hour, 6);
    EXPECT_EQ(subject.settings().minute, 0);
    EXPECT_EQ(subject.state().V(95), 0.0f);
    EXPECT_EQ(subject.linesSinceOutput, 0);
}

// The clock reset belongs to the end of the run, not to the display, so it happens with the
// display suppressed too.
TEST(PresetHistory, SilentRunShowsNothingButStillResetsTheClock) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.settings().presetHistory = kPresetHistoryRunning;
    subject.patient.control.silentRun = true;
    Recorder recorder(subject.patient);
    subject.run(30, &recorder);
    EXPECT_TRUE(recorder.shownAtHour.empty());
    EXPECT_EQ(subject.settings().day, 1);
    EXPECT_EQ(subject.settings().hour, 6);
}

TEST(Death, EndsTheCallAfterTheClockMovedWithoutShowingTheIteration) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.state().V(4) = 0.0f;  // no contractility: the heart stops in the first pass
    subject.linesSinceOutput = 3;
    Recorder recorder(subject.patient);
    subject.run(5, &recorder);
    EXPECT_EQ(subject.status, PatientStatus::Died);
    EXPECT_EQ(recorder.deaths, 1);
    EXPECT_TRUE(recorder.findings.has(DeathCause::HeartDisease));
    EXPECT_TRUE(recorder.shownAtHour.empty());
    // The fatal iteration is still counted, 3 to 4, but the count is not reset, as no display took
    // place.
    EXPECT_EQ(subject.linesSinceOutput, 4);
    EXPECT_EQ(subject.settings().hour, 7);  // one iteration's clock, not five
    EXPECT_EQ(subject.state().V(66), 0.0f);
    EXPECT_EQ(subject.state().V(34), 0.5f);  // as the death check left it
}

TEST(Death, ACountAtItsLimitDoesNotWrap) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.state().V(4) = 0.0f;
    // 32767 is the highest signed 16-bit value. A fatal iteration adds to the count without a
    // display to reset it, so the addition has to stop there.
    subject.linesSinceOutput = 32767;
    subject.run(1);
    EXPECT_EQ(subject.linesSinceOutput, 32767);
}

TEST(Death, AContinuedDeadPatientIsJudgedAfresh) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.state().V(34) = 9.5f;
    PatientStatus status = PatientStatus::Alive;
    // Called directly with a local status, so the subject's own status has to be set by hand
    // below. A V34 of 9.5 is enough for the check to find the patient dead.
    deathCheck(subject.state(), status);
    ASSERT_EQ(status, PatientStatus::Died);
    // The next iteration recomputes the extracellular potassium from the stores.
    subject.status = PatientStatus::Died;
    // A Died status on entry does not stop run(); the verdict of this iteration replaces it.
    subject.run(1);
    EXPECT_EQ(subject.status, PatientStatus::Alive);
    EXPECT_NEAR(subject.state().V(34), kSteadyReference.V(34), 0.05f);
    EXPECT_NEAR(subject.state().V(27), kSteadyReference.V(27), 1.0f);
}

TEST(RunModel, NoIterationsOnlyClampsTheDivisors) {
    for (const std::int16_t n : {std::int16_t{0}, std::int16_t{-3}}) {
        FreshSubject subject(kSteady);
        subject.state().V(8) = 0.0f;
        subject.state().V(12) = -5.0f;
        subject.state().V(81) = 0.0f;
        // A copy of the whole state with just the three divisors replaced, so that any other write
        // fails the comparison. Negative values are raised like 0: V12 goes from -5 to 0.0001.
        ModelState expected = subject.state();
        expected.V(8) = 0.0001f;
        expected.V(12) = 0.0001f;
        expected.V(81) = 0.0001f;
        const RunSettings settings = subject.settings();
        Recorder recorder(subject.patient);
        subject.run(n, &recorder);
        EXPECT_EQ(subject.state(), expected) << n;
        EXPECT_EQ(subject.settings(), settings) << n;
        EXPECT_EQ(subject.linesSinceOutput, 23) << n;
        EXPECT_TRUE(recorder.shownAtHour.empty());
    }
}

TEST(HourlyTables, FlattenOnceTheRhythmIsSuppressedAndStayFlat) {
    FreshSubject subject(kDiurnal);
    subject.settle();
    // The table is not flat at the start, or the loop below would prove nothing. One iteration
    // with V101 at 2 overwrites all 24 hours, and setting V101 back to 1 does not restore them.
    EXPECT_EQ(subject.patient.hourly.hours[0].intake, 0.0f);
    subject.state().V(101) = 2.0f;
    subject.run(1);
    subject.state().V(101) = 1.0f;
    subject.run(1);
    for (std::size_t h = 0; h < 24; ++h) {
        EXPECT_EQ(subject.patient.hourly.hours[h].activity, 1.0f) << h;
        EXPECT_EQ(subject.patient.hourly.hours[h].intake, 1.0f) << h;
    }
}

// newDay is 1 after settling, 0 after the first hour, -1 at midnight and 1 again at 06:00. The
// totals restart in the iteration after that, not at midnight: 24 hours of 140 / 24 add up to 140
// before V72 falls back to one hour's share.
TEST(DailyTotals, RunFromSixToSix) {
    FreshSubject subject(kDiurnal);
    subject.settle();
    subject.run(17);  // to 23:00
    ASSERT_EQ(subject.settings().hour, 23);
    subject.run(1);
    EXPECT_EQ(subject.settings().day, 2);
    EXPECT_EQ(subject.settings().hour, 0);
    EXPECT_EQ(subject.settings().newDay, -1);
    subject.run(6);
    EXPECT_EQ(subject.settings().hour, 6);
    EXPECT_EQ(subject.settings().newDay, 1);
    // Hours between midnight and 06:00 still count to the day that began at 06:00.
    EXPECT_NEAR(subject.state().V(72), 140.0f, 0.001f);
    subject.run(1);
    EXPECT_EQ(subject.settings().newDay, 0);
    EXPECT_EQ(subject.state().V(72), 140.0f * kOneHourInDays);
}

// A parenteral order as the fluid dialogue leaves it: volume (negative to withdraw), period in
// hours and its sodium content.
void orderFluid(ModelState& s, float volume, float hours, float sodium) {
    s.V(117) = volume;
    s.V(113) = hours;
    // The rate keeps the sign of the volume, so a withdrawal counts V115 up from a negative value
    // to 0. The period must not be 0 here. V42 holds the sodium of the whole order, not of one
    // hour.
    s.V(114) = volume / hours;
    s.V(115) = volume;
    s.V(42) = sodium;
    s.V(43) = 0.0f;
    s.V(44) = 0.0f;
    s.V(118) = 0.0f;
}

struct OrderCase {
    // Becomes part of the test's name, for which GoogleTest takes letters, digits and underscores
    // and no duplicates.
    const char* what;
    float intervalMinutes;
    float volume;
    float hours;
    // Must end in 0: the test expects the completion at the last entry and at none before it.
    std::vector<float> remaining;  // V115 after each iteration
    bool infused;
};

class ParenteralOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ParenteralOrder, GoesInByPortionsAndIsAnnouncedWhenDone) {
    const OrderCase& c = GetParam();
    FreshSubject subject(kSteady);
    subject.settle();
    // V81 is in days, so 120 minutes become 0.0833. Set after settle(), which then still uses the
    // subject's own interval.
    subject.state().V(81) = c.intervalMinutes / 1440.0f;
    orderFluid(subject.state(), c.volume, c.hours, 0.154f * c.volume);
    Recorder recorder(subject.patient);
    for (std::size_t i = 0; i < c.remaining.size(); ++i) {
        subject.run(1, &recorder);
        EXPECT_NEAR(subject.state().V(115), c.remaining[i], 0.01f) << "iteration " << i + 1;
        const bool last = i + 1 == c.remaining.size();
        EXPECT_EQ(recorder.completions.size(), last ? 1u : 0u) << "iteration " << i + 1;
    }
    ASSERT_EQ(recorder.completions.size(), 1u);
    EXPECT_EQ(recorder.completions[0], c.infused);
    EXPECT_NE(recorder.v114AtCompletion, 0.0f);  // announced while the order is still set
    EXPECT_EQ(subject.state().V(114), 0.0f);     // then retired
    EXPECT_EQ(subject.state().V(115), 0.0f);
    // With V114 at 0 a further iteration must not announce the order again.
    subject.run(1, &recorder);
    EXPECT_EQ(recorder.completions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ParenteralOrder,
    ::testing::Values(
        OrderCase{"saline_4h_hourly", 60.0f, 1000.0f, 4.0f, {750.0f, 500.0f, 250.0f, 0.0f}, true},
        // 400 ml per 2-hour iteration, then only the 200 ml left.
        OrderCase{"saline_5h_two_hourly", 120.0f, 1000.0f, 5.0f, {600.0f, 200.0f, 0.0f}, true},
        OrderCase{"withdrawal", 60.0f, -500.0f, 2.0f, {-250.0f, 0.0f}, false}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.what); });

TEST(ParenteralOrder, SalineAddsAQuarterOfItsSodiumEachHour) {
    FreshSubject subject(kSteady);
    subject.settle();
    orderFluid(subject.state(), 1000.0f, 4.0f, 154.0f);
    subject.run(1);  // also starts new totals
    // 154 / 4 = 38.5 from the order plus 140 / 24 = 5.83 from the usual intake, about 44.33 in
    // all.
    EXPECT_NEAR(subject.state().V(72), 154.0f / 4.0f + 140.0f * kOneHourInDays, 0.001f);
    EXPECT_NEAR(subject.state().V(78) - subject.state().V(79), 250.0f, 0.001f);
}

TEST(ParenteralOrder, EndingBetweenDisplaysIsAnnouncedAtTheNextDisplay) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.settings().printCode = kPrintEvery6th;
    subject.linesSinceOutput = 0;
    orderFluid(subject.state(), 1000.0f, 4.0f, 154.0f);
    Recorder recorder(subject.patient);
    subject.run(5, &recorder);
    EXPECT_EQ(subject.state().V(115), 0.0f);
    // V115 at 0 with V114 still set marks an order that is finished but not yet announced. The
    // completion is handled with the display, here at the sixth iteration, although the last
    // portion went in at the fourth.
    EXPECT_NE(subject.state().V(114), 0.0f);  // still set: no display yet
    EXPECT_TRUE(recorder.completions.empty());
    subject.run(1, &recorder);
    EXPECT_EQ(recorder.shownAtHour, std::vector<int>{12});
    EXPECT_EQ(recorder.completions, std::vector<bool>{true});
    EXPECT_EQ(subject.state().V(114), 0.0f);
}

}  // namespace
}  // namespace hydral
