#include "model/clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace hydral {
namespace {

struct ClockCase {
    const char* what;
    std::int16_t day, hour, minute, newDay;
    float v95;
    float interval;
    std::int16_t wantDay, wantHour, wantMinute, wantNewDay;
    float wantV95;
};

class AdvanceClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AdvanceClock, MovesDayHourMinuteAndTheDailyFlag) {
    const ClockCase& c = GetParam();
    ModelState state;
    state.V(95) = c.v95;
    RunSettings settings;
    settings.day = c.day;
    settings.hour = c.hour;
    settings.minute = c.minute;
    settings.newDay = c.newDay;
    advanceClock(state, settings, c.interval);
    EXPECT_EQ(settings.day, c.wantDay);
    EXPECT_EQ(settings.hour, c.wantHour);
    EXPECT_EQ(settings.minute, c.wantMinute);
    EXPECT_EQ(settings.newDay, c.wantNewDay);
    EXPECT_EQ(state.V(95), c.wantV95);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceClock,
    ::testing::Values(
        // The settling iteration leaves the clock at 06:00 and asks for new totals.
        ClockCase{"settling", 1, 6, 0, 0, -1.0f, 60.0f, 1, 6, 0, 1, 0.0f},
        ClockCase{"hour", 1, 6, 0, 0, 0.0f, 60.0f, 1, 7, 0, 0, 0.0f},
        ClockCase{"midnight", 1, 23, 0, 0, 0.0f, 60.0f, 2, 0, 0, -1, 0.0f},
        ClockCase{"before six", 2, 4, 0, -1, 0.0f, 60.0f, 2, 5, 0, -1, 0.0f},
        ClockCase{"six", 2, 5, 0, -1, 0.0f, 60.0f, 2, 6, 0, 1, 0.0f},
        // Without a midnight passed, 06:00 does not start new totals.
        ClockCase{"six same day", 1, 5, 0, 0, 0.0f, 60.0f, 1, 6, 0, 0, 0.0f},
        // Fractions of a minute stay in V95; minute shows the whole ones.
        ClockCase{"fraction", 1, 6, 4, 0, 4.2f, 5.0f, 1, 6, 9, 0, 4.2f + 5.0f},
        ClockCase{"fraction over hour", 1, 6, 59, 0, 59.9f, 5.0f, 1, 7, 4, 0, 59.9f + 5.0f - 60.0f},
        ClockCase{"fraction down", 1, 6, 9, 0, 9.5f, 0.25f, 1, 6, 9, 0, 9.75f},
        // An interval that does not divide 360: totals start at the first boundary after 06:00.
        ClockCase{"seven minutes", 2, 5, 58, -1, 58.0f, 7.0f, 2, 6, 5, 1, 5.0f},
        // Two hours at once, across midnight and past 06:00 in one step (a 12-hour interval).
        ClockCase{"half day", 1, 20, 0, 0, 0.0f, 720.0f, 2, 8, 0, 1, 0.0f},
        ClockCase{"120 minutes", 1, 23, 0, 0, 0.0f, 120.0f, 2, 1, 0, -1, 0.0f}),
    [](const ::testing::TestParamInfo<ClockCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

// The largest interval the change option allows (16000 days) and values no float can count down
// in 60-minute steps must neither hang the run nor wrap the 16-bit day.
TEST(AdvanceClock, HugeIntervalsSaturateTheDayAndStayWithinTheHour) {
    for (const float interval : {1440.0f * 16000.0f, 3.0e12f, std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity()}) {
        ModelState state;
        state.V(95) = 0.0f;
        RunSettings settings;
        settings.day = 32000;
        settings.hour = 6;
        advanceClock(state, settings, interval);
        EXPECT_EQ(settings.day, 32767) << interval;
        EXPECT_GE(settings.hour, 0) << interval;
        EXPECT_LT(settings.hour, 24) << interval;
        EXPECT_GE(settings.minute, 0) << interval;
        EXPECT_LT(settings.minute, 60) << interval;
    }
}

TEST(AdvanceClock, NotANumberOfMinutesLeavesTheHourAlone) {
    ModelState state;
    state.V(95) = 0.0f;
    RunSettings settings;
    settings.day = 3;
    settings.hour = 10;
    advanceClock(state, settings, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(settings.day, 3);
    EXPECT_EQ(settings.hour, 10);
    EXPECT_EQ(settings.minute, 0);
}

TEST(SetClockToDayOneMorning, PutsTheClockAtSixOnDayOne) {
    RunSettings settings;
    settings.day = 9;
    settings.hour = 17;
    settings.minute = 35;
    settings.newDay = -1;
    setClockToDayOneMorning(settings);
    EXPECT_EQ(settings.day, 1);
    EXPECT_EQ(settings.hour, 6);
    EXPECT_EQ(settings.minute, 0);
    EXPECT_EQ(settings.newDay, -1);  // the daily flag is not the clock's to reset here
}

}  // namespace
}  // namespace hydral
