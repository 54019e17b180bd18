// The run-length rule shared by the run change and the batch: the interval in V81 and the number
// of iterations of a run.
#include "model/run_length.h"

#include <gtest/gtest.h>

#include <limits>

namespace hydral {
namespace {

TEST(RunLength, SetsTheIntervalAndCountsTheIterations) {
    struct Case {
        const char* what;
        float hours;
        float minutes;
        std::int16_t iterations;
        float interval;  // V81, days
    };
    const Case cases[] = {
        {"the default day of hours", 24.0f, 60.0f, 24, 60.0f / 1440.0f},
        {"12 hours at 30 minutes", 12.0f, 30.0f, 24, 30.0f / 1440.0f},
        {"the longest run at the shortest interval", 240.0f, 5.0f, 2880, 5.0f / 1440.0f},
        {"a part of an interval is not run", 5.0f, 120.0f, 2, 120.0f / 1440.0f},
        {"a run shorter than one interval", 1.0f, 120.0f, 0, 120.0f / 1440.0f},
        {"a batch run of a fraction of hours", 1.5f, 60.0f, 1, 60.0f / 1440.0f},
        // An interval of 0 typed as a variable and kept with <ENTER>: the clock still moves.
        {"no interval", 1.0f, 0.0f, std::numeric_limits<std::int16_t>::max(),
         kShortestIntervalDays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelState state;
        EXPECT_EQ(setRunLength(state, c.hours, c.minutes), c.iterations);
        EXPECT_EQ(state.V(kIterationInterval), c.interval);
    }
}

// "No change" at the interval question takes the minutes back from V81, which need not be whole:
// the count must not lose an iteration to that.
TEST(RunLength, TheIntervalReadBackCountsAsTheMinutesTyped) {
    for (int minutes = kShortestIntervalMinutes; minutes <= kLongestIntervalMinutes; ++minutes) {
        for (const float hours : {1.0f, 24.0f, 240.0f}) {
            SCOPED_TRACE(std::to_string(minutes) + " minutes, " + std::to_string(hours) + " h");
            ModelState state;
            const std::int16_t typed = setRunLength(state, hours, static_cast<float>(minutes));
            EXPECT_EQ(setRunLength(state, hours, intervalMinutes(state)), typed);
        }
    }
}

}  // namespace
}  // namespace hydral
