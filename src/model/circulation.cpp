#include "model/circulation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hydral {

namespace {

// Sympathetic drive (before scaling) against arterial pressure above the baroreceptor set point.
struct BaroreflexPoint {
    float x;  // V48 - V23, mm Hg
    float y;
};
constexpr std::array<BaroreflexPoint, 11> kBaroreflexTable{{
    {40.0f, 40.0f},
    {50.0f, 39.2f},
    {60.0f, 38.2f},
    {70.0f, 36.0f},
    {80.0f, 29.0f},
    {90.0f, 19.0f},
    {100.0f, 11.0f},
    {110.0f, 8.0f},
    {120.0f, 6.0f},
    {130.0f, 5.0f},
    {140.0f, 4.0f},
}};

// Arterial resistance: renin (as angiotensin) and sympathetic tone constrict, autoregulation V86
// adapts it to flow. `activity` is 1 in the four baroreflex passes.
float arterialResistance(const ModelState& s, const StepConstants& k, float activity) {
    return (std::pow(0.7f * s.V(92), 1.1f) + 118.0f) * (0.12f * s.V(31) + 0.847f) * s.V(86) *
           k.arterialResistanceScale * activity;
}

// The heart stops: no output, and every pressure falls to the filling pressure found.
void stopHeart(ModelState& s) {
    s.V(66) = 0.0f;
    s.V(52) = s.V(53);
    s.V(48) = s.V(53);
    s.V(54) = 0.0f;
}

}  // namespace

void solveCirculation(ModelState& s) {
    // 2400 ml of the blood volume is unstressed; the rest stretches the veins to the mean
    // circulatory filling pressure.
    const float filling = (s.V(68) - 2400.0f) / s.V(29);
    const float intrathoracicOnEntry = s.V(13);

    if (s.V(63) <= 0.1f) {
        s.V(53) = 0.5f * filling;
        stopHeart(s);
        return;
    }
    if (s.V(13) < -2.0f) s.V(13) = -2.0f;

    s.V(53) = s.V(13);
    const float g = s.V(28) * s.V(63);
    if (filling - s.V(53) <= 0.0f) {
        // Nothing drives venous return into the chest.
        stopHeart(s);
        return;
    }

    // Trial with the atrium at its limiting filling pressure.
    s.V(53) = s.V(14) + s.V(13);
    s.V(52) = filling - s.V(53);
    bool atLimit = false;
    if (s.V(52) >= 0.0f) {
        s.V(54) = s.V(63) * s.V(14);
        if (!(s.V(54) > 0.0f)) s.V(54) = 0.0f;
        if (s.V(52) - s.V(54) * s.V(28) - s.V(53) > 0.0f) {
            // Venous return at the limit exceeds the most the heart can pump.
            s.V(53) = 0.5f * (filling - s.V(14) * g);
            atLimit = true;
        }
    }
    if (!atLimit) {
        // Output V63 x (V53 - V13) equals venous return (P - 2 V53) / V28.
        s.V(53) = (s.V(13) * g + filling) / (g + 2.0f);
        s.V(54) = (s.V(53) - s.V(13)) * s.V(63);
        if (!(s.V(54) > 0.0f)) s.V(54) = 0.0f;
    }
    s.V(52) = filling - s.V(53);
    s.V(48) = s.V(54) * s.V(69) + s.V(52) + intrathoracicOnEntry;
    if (s.V(48) < 160.0f) return;

    // Sustained hypertension damages the heart and cuts its output; the pressure of this call
    // stands (capped at 250 mm Hg).
    float damage = 0.0f;
    if (s.V(48) >= 250.0f) {
        s.V(48) = 250.0f;
    } else {
        damage = (0.0386f - 0.00012f * s.V(48)) * s.V(48) - 2.11f;
    }
    s.V(66) = (damage + 99.0f) * s.V(66) * 0.01f;
    s.V(54) = (damage + 0.1f) * s.V(54) / 1.1f;
}

void baroreflex(ModelState& s) {
    const float x = s.V(48);
    float drive = kBaroreflexTable.back().y;
    if (x <= kBaroreflexTable.front().x) {
        drive = kBaroreflexTable.front().y;
    } else if (x >= kBaroreflexTable.back().x) {
        drive = kBaroreflexTable.back().y;
    } else {
        for (std::size_t j = 1; j < kBaroreflexTable.size(); ++j) {
            const BaroreflexPoint& hi = kBaroreflexTable[j];
            if (hi.x == x) {
                drive = hi.y;
                break;
            }
            if (hi.x > x) {
                const BaroreflexPoint& lo = kBaroreflexTable[j - 1];
                drive = lo.y + (x - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
                break;
            }
        }
    }
    s.V(64) = 0.0555556f * drive;
}

void updateVenousResistance(ModelState& s, const StepConstants& k) {
    s.V(28) = (s.V(31) + 2.444f) * k.venousResistanceScale;
}

void runCirculationPasses(ModelState& s, const StepConstants& k) {
    for (int pass = 0; pass < 4; ++pass) {
        s.V(63) = (s.V(31) + 2.5f) * s.V(66) * k.contractilityScale;

        // Stress relaxation of the veins follows blood volume and the recent pressures slowly.
        float g = s.V(53) + s.V(52) + 13.6f;
        g = std::min(g, 34.0f);
        g = std::max(g, 22.0f);
        s.V(109) = (((s.V(68) - (60.0f / s.V(31) + 278.0f) * 14.8f) * 0.03f + 2.0f * g + 128.0f) *
                        k.slowRate +
                    s.V(109)) /
                   (k.slowRate + 1.0f);
        if (s.V(109) < 110.0f) s.V(109) = 110.0f;

        s.V(29) = (30.0f / s.V(31) + 300.0f) * s.V(22) * 0.00492f + s.V(109) - 170.0f;
        s.V(69) = arterialResistance(s, k, 1.0f);

        solveCirculation(s);

        // The baroreceptors see the pressure relative to their set point. Lowering and restoring
        // V48 in float may change its last bit; that is the model's value from here on.
        s.V(48) = s.V(48) - s.V(23);
        baroreflex(s);
        s.V(48) = s.V(23) + s.V(48);

        s.V(31) = 0.7f * s.V(31) + 0.3f * s.V(64);
    }
}

void finalCirculationPass(ModelState& s, const StepConstants& k, float hourlyActivity) {
    // Renin (as angiotensin) raises sympathetic activity; above 4 ng/ml/h it counts as 4.
    s.V(31) = (std::min(s.V(92), 4.0f) + 8.7f) * s.V(31) * 0.1f;
    const float activity = (hourlyActivity + 1.0f) * 0.5f;
    s.V(63) = (s.V(31) + 2.5f) * s.V(66) * k.contractilityScale * activity;
    s.V(69) = arterialResistance(s, k, activity);
    solveCirculation(s);

    // 7.7999997f is the float just below 7.8, not 7.8 itself.
    s.V(56) = ((0.0108f * s.V(31) + 0.01f) * s.V(31) * 18.0f + 0.6f) * (0.5f * s.V(53) + 1.0f) *
              (s.V(63) + 4.2f) * activity * 7.7999997f;
    s.V(56) = std::min(s.V(56), 1.7f * s.V(4));
}

void resetBaroreceptorsAndAutoregulation(ModelState& s, const StepConstants& k) {
    s.V(23) = s.V(23) + (s.V(48) - s.V(23) - 93.0f) * k.setPointRate;
    s.V(23) = std::max(s.V(23), -15.0f);
    s.V(23) = std::min(s.V(23), 38.0f);

    // Flow drive: tissues that get more than about 4 l/min constrict their arterioles.
    float q = 0.25f;
    if (!(s.V(54) < 4.0f)) {
        q = std::pow(std::max(s.V(54) * k.flowDriveScale - 4.0f, 0.001f), 1.5f) -
            s.V(54) * k.flowDriveSlope + 1.25f;
    }
    // A haematocrit of exactly 5 % has no viscosity term (a division by zero); the death check
    // ends such a run in this same iteration, so autoregulation simply holds its value.
    const float anaemia = s.V(55) - 5.0f;
    if (anaemia == 0.0f) return;
    s.V(86) = ((((1.05f - 2.0f / anaemia) * q + 1.0f) * 0.5f) * k.autoregulationRate + s.V(86)) /
              (k.autoregulationRate + 1.0f);
}

}  // namespace hydral
