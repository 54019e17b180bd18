#include "model/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/numeric.h"

namespace hydral {

namespace {

// Far more hours than the 16-bit day can count: enough to saturate it, small enough that adding
// the current hour can never overflow.
constexpr std::int64_t kHourCap = (std::int64_t{kLastClockDay} + 1) * 24 * 2;

// Counts whole hours out of the clock minutes by repeated subtraction, as the clock always has;
// only an absurd minute count (one the float can no longer count down in 60-minute steps, or
// infinity) is settled at once, so that no value the user types can hang the run.
std::int64_t takeWholeHours(float& minutes) {
    std::int64_t hours = 0;
    while (minutes - 60.0f >= 0.0f) {
        const float rest = minutes - 60.0f;
        if (rest == minutes) {
            const double whole = std::floor(static_cast<double>(minutes) / 60.0);
            hours += truncSaturate<std::int64_t>(std::min(whole, static_cast<double>(kHourCap)));
            minutes = std::isfinite(minutes) ? std::fmod(minutes, 60.0f) : 0.0f;
            break;
        }
        minutes = rest;
        if (hours < kHourCap) ++hours;
    }
    return std::min(hours, kHourCap);
}

// The clock moved on by `minutes`: the minutes within the hour in place, the day and hour
// returned, the day counted without the 16-bit bound.
struct MovedClock {
    std::int64_t day;
    std::int64_t hour;
    bool crossedMidnight;
};

MovedClock moveClock(float& clockMinutes, std::int64_t day, std::int64_t hour, float minutes) {
    clockMinutes = clockMinutes + minutes;
    hour += takeWholeHours(clockMinutes);
    if (hour < 24) return {day, hour, false};
    const std::int64_t days = hour / 24;
    return {day + days, hour - days * 24, true};
}

}  // namespace

void advanceClock(ModelState& state, RunSettings& settings, float minutes) {
    float& clockMinutes = state.V(kClockMinutes);
    if (clockMinutes == kSettlingPending) {
        // The settling iteration of a new subject: the clock stays at 06:00, and the next
        // iteration starts new daily totals.
        clockMinutes = 0.0f;
        settings.newDay = 1;
        return;
    }
    const MovedClock moved = moveClock(clockMinutes, settings.day, settings.hour, minutes);
    if (moved.crossedMidnight) {
        // The day saturates rather than wraps when a user-typed interval runs for millennia.
        settings.day = static_cast<std::int16_t>(std::min<std::int64_t>(kLastClockDay, moved.day));
        settings.newDay = -1;
    }
    settings.hour = static_cast<std::int16_t>(moved.hour);
    settings.minute = toInt16(clockMinutes);
    if (settings.hour >= 6 && settings.newDay == -1) settings.newDay = 1;
}

bool clockStaysWithinLastDay(const ModelState& state, const RunSettings& settings, float minutes,
                             std::int64_t iterations) {
    float clockMinutes = state.V(kClockMinutes);
    std::int64_t day = settings.day;
    std::int64_t hour = settings.hour;
    for (std::int64_t i = 0; i < iterations && day <= kLastClockDay; ++i) {
        if (clockMinutes == kSettlingPending) {
            clockMinutes = 0.0f;
            continue;
        }
        const MovedClock moved = moveClock(clockMinutes, day, hour, minutes);
        day = moved.day;
        hour = moved.hour;
    }
    return day <= kLastClockDay;
}

void setClockToDayOneMorning(RunSettings& settings) {
    settings.day = 1;
    settings.hour = 6;
    settings.minute = 0;
}

}  // namespace hydral
