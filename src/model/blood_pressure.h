#pragma once
// Systolic and diastolic pressure estimated from the mean pressure, cardiac output and heart rate
// (the model itself carries only the mean pressure).
#include <cstdint>
#include <optional>

namespace hydral {

struct BloodPressures {
    std::int16_t systolic;
    std::int16_t diastolic;
};

// v48 mean arterial pressure (mm Hg), v54 cardiac output (l/min), v56 heart rate (per minute).
// Stroke volume = 1000 x V54 / V56 ml; pulse term P = (stroke - 20) x 0.1 + 0.09 x V48 + 2;
// systolic V48 + 2P, diastolic V48 - P, each truncated toward zero (saturating).
// With no heart rate (V56 = 0, the heart stopped or V4 set to 0) there is no stroke volume, and a
// non-finite input gives no pressure either: the result is then empty and callers show the field
// as asterisks, as for any value that does not fit.
std::optional<BloodPressures> bloodPressures(float v48, float v54, float v56);

}  // namespace hydral
