#pragma once
// How long a run is and how long each of its iterations: the run change sets them and the batch
// counts its run the same way. The user gives the run in hours and the iteration interval in
// minutes; the model keeps the interval as V81 in days, because its rates are daily ones, and a
// run is a whole number of iterations.
#include <algorithm>
#include <cstdint>

#include "model/model_state.h"
#include "model/numeric.h"
#include "model/variable_catalogue.h"

namespace hydral {

// The lengths the run change accepts.
inline constexpr std::int16_t kShortestRunHours = 1;
inline constexpr std::int16_t kLongestRunHours = 240;
inline constexpr std::int16_t kShortestIntervalMinutes = 5;
inline constexpr std::int16_t kLongestIntervalMinutes = 120;

inline constexpr float kMinutesPerDay = 1440.0f;
// A zero interval would stop the clock and divide by zero in the model.
inline constexpr float kShortestIntervalDays = 0.0000001f;

// The interval V81 in minutes.
inline float intervalMinutes(const ModelState& state) {
    return state.V(kIterationInterval) * kMinutesPerDay;
}

// The length in hours of a run of `iterations` at the interval V81. Not a whole number when the
// interval came from minutes that do not divide the hour.
inline float runLengthHours(const ModelState& state, std::int16_t iterations) {
    return static_cast<float>(iterations) * state.V(kIterationInterval) * 24.0f;
}

// Sets the interval V81 for iterations of `minutes` and returns how many of them make a run of
// `hours`: (hours x 60 + 1) / minutes, truncated. The +1 keeps a whole number of iterations from
// being lost to the rounding of the division, since the interval read back from V81 (the run
// change's "no change") need not be a whole number of minutes: 6 minutes come back as 6.0000005,
// and one hour of them would be 9 iterations without it. A run shorter than one interval has none.
inline std::int16_t setRunLength(ModelState& state, float hours, float minutes) {
    state.V(kIterationInterval) = std::max(minutes / kMinutesPerDay, kShortestIntervalDays);
    return toInt16((hours * 60.0f + 1.0f) / minutes);
}

}  // namespace hydral
