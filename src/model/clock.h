#pragma once
// The simulated clock: day, hour and minute in RunSettings, the minutes within the hour as a float
// in V95. Daily totals run from 06:00 to 06:00, steered through RunSettings::newDay.
#include <cstdint>

#include "model/model_state.h"
#include "model/run_records.h"

namespace hydral {

// 1/24 day as a 32-bit float: the 60-minute interval set at start-up and by every preset.
inline constexpr float kOneHourInDays = 1.0f / 24.0f;

// The clock counts days in 16 bits: past this day it could only stand still.
inline constexpr std::int16_t kLastClockDay = 32767;

// V95 = -1 marks a freshly built subject whose next iteration is the settling iteration.
inline constexpr float kSettlingPending = -1.0f;

// Moves the clock on by one iteration of `minutes` minutes (1440 x V81).
// The settling iteration (V95 = -1) only sets V95 = 0 and newDay = 1 and leaves the clock alone.
// Crossing midnight sets newDay = -1; the first iteration end at or after 06:00 after that sets
// newDay = 1, so the next iteration starts new 24-hour totals.
void advanceClock(ModelState& state, RunSettings& settings, float minutes);

// Whether `iterations` more iterations of `minutes` minutes, each moving the clock as
// advanceClock does, keep it within kLastClockDay. Neither the state nor the settings change.
bool clockStaysWithinLastDay(const ModelState& state, const RunSettings& settings, float minutes,
                             std::int64_t iterations);

// Puts the clock at day 1, 06:00 (the start of a subject and the end of a preset history).
void setClockToDayOneMorning(RunSettings& settings);

}  // namespace hydral
