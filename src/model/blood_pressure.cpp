#include "model/blood_pressure.h"

#include <cmath>

#include "model/numeric.h"

namespace hydral {

std::optional<BloodPressures> bloodPressures(float v48, float v54, float v56) {
    // No beat, no stroke volume: 1000 x V54 / 0 is infinite or not a number.
    if (v56 == 0.0f) return std::nullopt;
    const float strokeVolume = 1000.0f * v54 / v56;
    const float pulse = (strokeVolume - 20.0f) * 0.1f + 0.09f * v48 + 2.0f;
    const float systolic = v48 + 2.0f * pulse;
    const float diastolic = v48 - pulse;
    if (!std::isfinite(systolic) || !std::isfinite(diastolic)) return std::nullopt;
    return BloodPressures{toInt16(systolic), toInt16(diastolic)};
}

}  // namespace hydral
