#pragma once
// The daily pattern of activity and drinking, by clock hour 0..23. Program state, not constants:
// a model run with the diurnal rhythm suppressed (V101 = 2) flattens both to 1 for the rest of the
// program run, also if V101 is later set back to 1.
#include <array>

namespace hydral {

// What one clock hour contributes to the day.
struct HourPattern {
    float activity;  // how active the patient is: scales contractility and arterial resistance
    float intake;    // weight of the hour's drinking; the day's weights sum to 24 (mean 1)
};

struct HourlyTables {
    std::array<HourPattern, 24> hours{{
        {0.75f, 0.0f}, {0.7f, 0.0f}, {0.7f, 0.0f},  {0.7f, 0.0f},  {0.7f, 0.0f},  {0.8f, 0.0f},
        {0.85f, 2.0f}, {0.9f, 3.0f}, {0.95f, 1.0f}, {1.05f, 0.0f}, {1.15f, 2.0f}, {1.15f, 0.0f},
        {1.15f, 2.0f}, {1.1f, 2.0f}, {1.05f, 0.0f}, {1.05f, 1.0f}, {1.0f, 2.0f},  {0.9f, 0.0f},
        {0.9f, 1.0f},  {0.9f, 3.0f}, {0.85f, 2.0f}, {0.85f, 1.0f}, {0.85f, 2.0f}, {0.8f, 0.0f},
    }};

    void flatten() { hours.fill({1.0f, 1.0f}); }
};

}  // namespace hydral
