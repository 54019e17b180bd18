#pragma once
// The daily pattern of activity and drinking, by clock hour 0..23. Program state, not constants:
// a model run with the diurnal rhythm suppressed (V101 = 2) flattens both to 1 for the rest of the
// program run, also if V101 is later set back to 1.
#include <array>

namespace hydral {

struct HourlyTables {
    std::array<float, 24> activity{0.75f, 0.7f,  0.7f,  0.7f,  0.7f,  0.8f,  0.85f, 0.9f,
                                   0.95f, 1.05f, 1.15f, 1.15f, 1.15f, 1.1f,  1.05f, 1.05f,
                                   1.0f,  0.9f,  0.9f,  0.9f,  0.85f, 0.85f, 0.85f, 0.8f};
    // Weights of the day's drinking; they sum to 24 (mean 1).
    std::array<float, 24> intake{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f,
                                 1.0f, 0.0f, 2.0f, 0.0f, 2.0f, 2.0f, 0.0f, 1.0f,
                                 2.0f, 0.0f, 1.0f, 3.0f, 2.0f, 1.0f, 2.0f, 0.0f};

    void flatten() {
        activity.fill(1.0f);
        intake.fill(1.0f);
    }
};

}  // namespace hydral
