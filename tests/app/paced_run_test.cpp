#include "app/paced_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace hydral {
namespace {

using std::chrono::milliseconds;

// Time moves only when the pace waits, or when the test says drawing took a while. A wait passes
// in steps of 100 ms, after each of which the user may act (meanwhile) and the wait be cut short;
// waits holds the time each wait took. A hold asks to be let go after whatever the user does
// there (whileHeld), and counts how often it asked.
class FakeClock final : public PaceClock {
  public:
    std::chrono::steady_clock::time_point now() const override { return at; }
    void wait(milliseconds duration, const std::function<bool()>& cutShort) override {
        milliseconds waited{0};
        while (waited < duration) {
            const milliseconds step = std::min(milliseconds(100), duration - waited);
            at += step;
            waited += step;
            if (meanwhile) meanwhile(waited);
            if (cutShort()) break;
        }
        waits.push_back(waited.count());
    }
    void hold(const std::function<bool()>& letGo) override {
        holds += 1;
        for (int asked = 1;; ++asked) {
            if (whileHeld) whileHeld();
            if (letGo()) return;
            ASSERT_LT(asked, 100) << "the hold is never let go";
        }
    }
    bool fullSpeed() const override { return replaying; }

    std::chrono::steady_clock::time_point at{};
    std::vector<long long> waits;
    int holds = 0;
    bool replaying = false;
    std::function<void(milliseconds)> meanwhile;
    std::function<void()> whileHeld;
};

Patient at(int day, int hour, int minute) {
    Patient patient;
    patient.settings.day = static_cast<std::int16_t>(day);
    patient.settings.hour = static_cast<std::int16_t>(hour);
    patient.settings.minute = static_cast<std::int16_t>(minute);
    return patient;
}

// 24 seconds a simulated day: an hour of it takes a second.
struct Pace : ::testing::Test {
    FakeClock clock;
    PacedRun pace{clock, 24.0};
    void shown(int day, int hour, int minute = 0) {
        pace.iterationShown(at(day, hour, minute), PatientStatus::Alive);
    }
};

TEST_F(Pace, EachPointWaitsForItsSimulatedTime) {
    shown(1, 6);  // the settled subject: nothing before it to count from
    pace.keyWait();
    shown(1, 7);
    shown(1, 7, 30);
    shown(2, 0);
    EXPECT_EQ(clock.waits, (std::vector<long long>{1000, 500, 16500}));
}

TEST_F(Pace, ARunCountsFromItsOwnStartNotFromTheKeyWaitBefore) {
    shown(1, 6);
    pace.keyWait();
    clock.at += std::chrono::minutes(5);  // the user read the report for a while
    shown(1, 7);
    EXPECT_EQ(clock.waits, (std::vector<long long>{1000}));
}

TEST_F(Pace, DrawingSlowerThanThePaceIsNotHeldBackFurther) {
    shown(1, 6);
    pace.keyWait();
    shown(1, 7);
    clock.at += milliseconds(1500);  // the next point took longer than its second to draw
    shown(1, 8);
    shown(1, 9);
    EXPECT_EQ(clock.waits, (std::vector<long long>{1000, 1000})) << "9:00 counts from 8:00";
}

TEST_F(Pace, NoWaitWhenTheClockGoesBackOrAReplayRuns) {
    shown(3, 6);
    pace.keyWait();
    shown(1, 6);  // a new subject
    pace.timelineRestored(at(2, 6, 0));
    shown(2, 7);  // an hour after the restored time
    clock.replaying = true;
    shown(2, 8);
    shown(2, 9);
    clock.replaying = false;
    shown(2, 10);
    pace.setSecondsPerDay(0.0);
    shown(2, 11);
    EXPECT_EQ(clock.waits, (std::vector<long long>{1000, 1000}));
}

// 24 s a day at first; the user changes it while 8:00 waits (from 7:00, its second not yet over).
TEST_F(Pace, APaceChangedWhileAPointWaitsCountsItsStepAtTheNewPace) {
    struct Case {
        double changedTo;
        long long changedAfter;  // ms into the wait
        long long waited;        // ms the point waited in all
    };
    for (const Case& c : {Case{48.0, 300, 2000}, Case{12.0, 700, 700}, Case{0.0, 200, 200}}) {
        FakeClock clock;
        PacedRun pace{clock, 24.0};
        pace.iterationShown(at(1, 7, 0), PatientStatus::Alive);
        clock.meanwhile = [&](milliseconds waited) {
            if (waited.count() == c.changedAfter) pace.setSecondsPerDay(c.changedTo);
        };
        pace.iterationShown(at(1, 8, 0), PatientStatus::Alive);
        long long waited = 0;
        for (long long wait : clock.waits) waited += wait;
        EXPECT_EQ(waited, c.waited) << "changed to " << c.changedTo;
    }
}

// Holding, asked while a point waits, holds the run there at once; each step lets exactly one
// point go, which is then held at once (a step is not paced); holding no more lets the run go
// on at the pace from that moment.
TEST_F(Pace, AHoldStopsAtTheNextPointAndEachStepGoesOnePointOn) {
    shown(1, 6);
    pace.keyWait();
    clock.meanwhile = [&](milliseconds waited) {
        if (waited.count() == 400) pace.setHolding(true);
    };
    clock.whileHeld = [&] {
        EXPECT_EQ(pace.heldPoint(), clock.holds);
        pace.step();
    };
    shown(1, 7);
    EXPECT_EQ(clock.waits, (std::vector<long long>{400}));
    EXPECT_EQ(clock.holds, 1);
    EXPECT_EQ(pace.heldPoint(), 0) << "let go";
    clock.meanwhile = nullptr;
    shown(1, 8);
    shown(1, 9);
    EXPECT_EQ(clock.holds, 3);
    EXPECT_EQ(clock.waits, (std::vector<long long>{400})) << "no step is paced";

    clock.whileHeld = [&] { pace.setHolding(false); };
    shown(1, 10);
    shown(1, 11);
    EXPECT_EQ(clock.holds, 4);
    EXPECT_EQ(clock.waits, (std::vector<long long>{400, 1000})) << "11:00 a second after the hold";
}

TEST_F(Pace, NoHoldWhileAReplayRunsAndNoStepWhileNoPointIsHeld) {
    pace.setHolding(true);
    clock.replaying = true;
    shown(1, 6);
    EXPECT_EQ(clock.holds, 0);
    clock.replaying = false;
    pace.step();  // at a key wait, say
    int asked = 0;
    clock.whileHeld = [&] {
        if (++asked == 2) pace.setHolding(false);
    };
    shown(1, 7);
    EXPECT_EQ(asked, 2) << "the step asked before the hold let it go";
}

// The interrupt ends a hold by an exception: the run is held no more.
TEST_F(Pace, AnInterruptedHoldIsHeldNoMore) {
    pace.setHolding(true);
    clock.whileHeld = [] { throw std::runtime_error("interrupted"); };
    EXPECT_THROW(shown(1, 6), std::runtime_error);
    EXPECT_EQ(pace.heldPoint(), 0);
}

// A front's requests made before the session's runs are attached are theirs from the start; the
// session's end forgets them.
TEST(PaceRequestsTest, AskedBeforeTheRunsAreAttachedAndForgottenAtTheEnd) {
    FakeClock clock;
    PacedRun pace{clock, 0.0};
    PaceRequests requests;
    requests.setSecondsPerDay(24.0);
    requests.setHolding(true);
    requests.attach(&pace);
    clock.whileHeld = [&] {
        EXPECT_EQ(requests.heldPoint(), 1);
        requests.setHolding(false);
    };
    pace.iterationShown(at(1, 6, 0), PatientStatus::Alive);
    pace.iterationShown(at(1, 7, 0), PatientStatus::Alive);
    EXPECT_EQ(clock.holds, 1);
    EXPECT_EQ(clock.waits, (std::vector<long long>{1000}));

    requests.setHolding(true);
    requests.attach(nullptr);
    PacedRun next{clock, 0.0};
    requests.attach(&next);
    next.iterationShown(at(1, 6, 0), PatientStatus::Alive);
    next.iterationShown(at(1, 7, 0), PatientStatus::Alive);
    EXPECT_EQ(clock.holds, 1) << "the next session is not held";
    EXPECT_EQ(clock.waits.size(), 1u) << "nor paced";
}

}  // namespace
}  // namespace hydral
