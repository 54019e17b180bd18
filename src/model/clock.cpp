#include "model/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/numeric.h"

namespace hydral {

namespace {

constexpr std::int64_t kMaxDay = 32767;
// Far more hours than the 16-bit day can count: enough to saturate it, small enough that adding
// the current hour can never overflow.
constexpr std::int64_t kHourCap = (kMaxDay + 1) * 24 * 2;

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
    clockMinutes = clockMinutes + minutes;
    std::int64_t hour = std::int64_t{settings.hour} + takeWholeHours(clockMinutes);
    if (hour >= 24) {
        const std::int64_t days = hour / 24;
        hour -= days * 24;
        // The day saturates rather than wraps when a user-typed interval runs for millennia.
        settings.day = static_cast<std::int16_t>(std::min(kMaxDay, settings.day + days));
        settings.newDay = -1;
    }
    settings.hour = static_cast<std::int16_t>(hour);
    settings.minute = toInt16(clockMinutes);
    if (settings.hour >= 6 && settings.newDay == -1) settings.newDay = 1;
}

void setClockToDayOneMorning(RunSettings& settings) {
    settings.day = 1;
    settings.hour = 6;
    settings.minute = 0;
}

}  // namespace hydral
