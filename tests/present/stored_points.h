#pragma once
// How many points the store holds, counted along the walk that the chart's replay and the
// replot's data take: from the oldest point to the newest.
#include <cstdint>

#include "present/stored_series.h"

namespace hydral::testing {

inline int pointsStored(const StoredSeries& series) {
    int count = 0;
    for ([[maybe_unused]] const std::int16_t k : ringFrom(series, series.oldest)) ++count;
    return count;
}

}  // namespace hydral::testing
