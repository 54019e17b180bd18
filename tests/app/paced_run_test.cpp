#include "app/paced_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace hydral {
namespace {

using std::chrono::milliseconds;

// Time moves only when the pace waits, or when the test says drawing took a while.
class FakeClock final : public PaceClock {
  public:
    std::chrono::steady_clock::time_point now() const override { return at; }
    void wait(milliseconds duration) override {
        waits.push_back(duration.count());
        at += duration;
    }
    bool fullSpeed() const override { return replaying; }

    std::chrono::steady_clock::time_point at{};
    std::vector<long long> waits;
    bool replaying = false;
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

}  // namespace
}  // namespace hydral
