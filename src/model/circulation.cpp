#include "model/circulation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hydral {

namespace {

// Sympathetic drive (before scaling) against arterial pressure above the baroreceptor set point.
struct BaroreflexPoint {
    float x;  // mean arterial pressure above the baroreceptor set point, mm Hg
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

// Arterial resistance: renin (as angiotensin) and sympathetic tone constrict, whole-body
// autoregulation adapts it to flow. `activity` is 1 in the four baroreflex passes.
float arterialResistance(const ModelState& s, const StepConstants& k, float activity) {
    return (std::pow(0.7f * s.V(kRenin), 1.1f) + 118.0f) *
           (0.12f * s.V(kSympatheticActivity) + 0.847f) * s.V(kAutoregulation) *
           k.arterialResistanceScale * activity;
}

// The heart stops: no output, and every pressure falls to the filling pressure found.
void stopHeart(ModelState& s) {
    s.V(kHeartMuscleCondition) = 0.0f;
    s.V(kCapillaryPressure) = s.V(kRightAtrialPressure);
    s.V(kMeanArterialPressure) = s.V(kRightAtrialPressure);
    s.V(kCardiacOutput) = 0.0f;
}

}  // namespace

void solveCirculation(ModelState& s) {
    // 2400 ml of the blood volume is unstressed; the rest stretches the veins to the mean
    // circulatory filling pressure.
    const float filling = (s.V(kBloodVolume) - 2400.0f) / s.V(kVenousCapacitance);
    const float intrathoracicOnEntry = s.V(kIntrathoracicPressure);

    if (s.V(kCardiacContractility) <= 0.1f) {
        s.V(kRightAtrialPressure) = 0.5f * filling;
        stopHeart(s);
        return;
    }
    if (s.V(kIntrathoracicPressure) < -2.0f) s.V(kIntrathoracicPressure) = -2.0f;

    s.V(kRightAtrialPressure) = s.V(kIntrathoracicPressure);
    const float g = s.V(kVenousResistance) * s.V(kCardiacContractility);
    if (filling - s.V(kRightAtrialPressure) <= 0.0f) {
        // Nothing drives venous return into the chest.
        stopHeart(s);
        return;
    }

    // Trial with the atrium at its limiting filling pressure.
    s.V(kRightAtrialPressure) = s.V(kLimitingFillingPressure) + s.V(kIntrathoracicPressure);
    s.V(kCapillaryPressure) = filling - s.V(kRightAtrialPressure);
    bool atLimit = false;
    if (s.V(kCapillaryPressure) >= 0.0f) {
        s.V(kCardiacOutput) = s.V(kCardiacContractility) * s.V(kLimitingFillingPressure);
        if (!(s.V(kCardiacOutput) > 0.0f)) s.V(kCardiacOutput) = 0.0f;
        if (s.V(kCapillaryPressure) - s.V(kCardiacOutput) * s.V(kVenousResistance) -
                s.V(kRightAtrialPressure) >
            0.0f) {
            // Venous return at the limit exceeds the most the heart can pump.
            s.V(kRightAtrialPressure) = 0.5f * (filling - s.V(kLimitingFillingPressure) * g);
            atLimit = true;
        }
    }
    if (!atLimit) {
        // Output, contractility x (atrial - intrathoracic pressure), equals venous return,
        // (filling - 2 x atrial pressure) / venous resistance.
        s.V(kRightAtrialPressure) = (s.V(kIntrathoracicPressure) * g + filling) / (g + 2.0f);
        s.V(kCardiacOutput) =
            (s.V(kRightAtrialPressure) - s.V(kIntrathoracicPressure)) * s.V(kCardiacContractility);
        if (!(s.V(kCardiacOutput) > 0.0f)) s.V(kCardiacOutput) = 0.0f;
    }
    s.V(kCapillaryPressure) = filling - s.V(kRightAtrialPressure);
    s.V(kMeanArterialPressure) = s.V(kCardiacOutput) * s.V(kArterialResistance) +
                                 s.V(kCapillaryPressure) + intrathoracicOnEntry;
    if (s.V(kMeanArterialPressure) < 160.0f) return;

    // Sustained hypertension damages the heart and cuts its output; the pressure of this call
    // stands (capped at 250 mm Hg).
    float damage = 0.0f;
    if (s.V(kMeanArterialPressure) >= 250.0f) {
        s.V(kMeanArterialPressure) = 250.0f;
    } else {
        damage =
            (0.0386f - 0.00012f * s.V(kMeanArterialPressure)) * s.V(kMeanArterialPressure) - 2.11f;
    }
    s.V(kHeartMuscleCondition) = (damage + 99.0f) * s.V(kHeartMuscleCondition) * 0.01f;
    s.V(kCardiacOutput) = (damage + 0.1f) * s.V(kCardiacOutput) / 1.1f;
}

void baroreflex(ModelState& s) {
    const float x = s.V(kMeanArterialPressure);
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
    s.V(kBaroreceptorDrive) = 0.0555556f * drive;
}

void updateVenousResistance(ModelState& s, const StepConstants& k) {
    s.V(kVenousResistance) = (s.V(kSympatheticActivity) + 2.444f) * k.venousResistanceScale;
}

void runCirculationPasses(ModelState& s, const StepConstants& k) {
    for (int pass = 0; pass < 4; ++pass) {
        s.V(kCardiacContractility) =
            (s.V(kSympatheticActivity) + 2.5f) * s.V(kHeartMuscleCondition) * k.contractilityScale;

        // Stress relaxation of the veins follows blood volume and the recent pressures slowly.
        float g = s.V(kRightAtrialPressure) + s.V(kCapillaryPressure) + 13.6f;
        g = std::min(g, 34.0f);
        g = std::max(g, 22.0f);
        const float relaxationTarget =
            (s.V(kBloodVolume) - (60.0f / s.V(kSympatheticActivity) + 278.0f) * 14.8f) * 0.03f +
            2.0f * g + 128.0f;
        s.V(kVenousStressRelaxation) =
            (relaxationTarget * k.slowRate + s.V(kVenousStressRelaxation)) / (k.slowRate + 1.0f);
        if (s.V(kVenousStressRelaxation) < 110.0f) s.V(kVenousStressRelaxation) = 110.0f;

        s.V(kVenousCapacitance) = (30.0f / s.V(kSympatheticActivity) + 300.0f) *
                                      s.V(kVenousCapacitanceFactor) * 0.00492f +
                                  s.V(kVenousStressRelaxation) - 170.0f;
        s.V(kArterialResistance) = arterialResistance(s, k, 1.0f);

        solveCirculation(s);

        // The baroreceptors see the pressure relative to their set point. Lowering and restoring
        // the mean pressure in float may change its last bit; that is the model's value from here
        // on.
        s.V(kMeanArterialPressure) = s.V(kMeanArterialPressure) - s.V(kBaroreceptorSetPoint);
        baroreflex(s);
        s.V(kMeanArterialPressure) = s.V(kBaroreceptorSetPoint) + s.V(kMeanArterialPressure);

        s.V(kSympatheticActivity) =
            0.7f * s.V(kSympatheticActivity) + 0.3f * s.V(kBaroreceptorDrive);
    }
}

void finalCirculationPass(ModelState& s, const StepConstants& k, float hourlyActivity) {
    // Renin (as angiotensin) raises sympathetic activity; above 4 ng/ml/h it counts as 4.
    s.V(kSympatheticActivity) =
        (std::min(s.V(kRenin), 4.0f) + 8.7f) * s.V(kSympatheticActivity) * 0.1f;
    const float activity = (hourlyActivity + 1.0f) * 0.5f;
    s.V(kCardiacContractility) = (s.V(kSympatheticActivity) + 2.5f) * s.V(kHeartMuscleCondition) *
                                 k.contractilityScale * activity;
    s.V(kArterialResistance) = arterialResistance(s, k, activity);
    solveCirculation(s);

    // 7.7999997f is the float just below 7.8, not 7.8 itself.
    s.V(kHeartRate) =
        ((0.0108f * s.V(kSympatheticActivity) + 0.01f) * s.V(kSympatheticActivity) * 18.0f + 0.6f) *
        (0.5f * s.V(kRightAtrialPressure) + 1.0f) * (s.V(kCardiacContractility) + 4.2f) * activity *
        7.7999997f;
    s.V(kHeartRate) = std::min(s.V(kHeartRate), 1.7f * s.V(kContractilityFactor));
}

void resetBaroreceptorsAndAutoregulation(ModelState& s, const StepConstants& k) {
    s.V(kBaroreceptorSetPoint) =
        s.V(kBaroreceptorSetPoint) +
        (s.V(kMeanArterialPressure) - s.V(kBaroreceptorSetPoint) - 93.0f) * k.setPointRate;
    s.V(kBaroreceptorSetPoint) = std::max(s.V(kBaroreceptorSetPoint), -15.0f);
    s.V(kBaroreceptorSetPoint) = std::min(s.V(kBaroreceptorSetPoint), 38.0f);

    // Flow drive: tissues that get more than about 4 l/min constrict their arterioles.
    float q = 0.25f;
    if (!(s.V(kCardiacOutput) < 4.0f)) {
        q = std::pow(std::max(s.V(kCardiacOutput) * k.flowDriveScale - 4.0f, 0.001f), 1.5f) -
            s.V(kCardiacOutput) * k.flowDriveSlope + 1.25f;
    }
    // A haematocrit of exactly 5 % has no viscosity term (a division by zero); the death check
    // ends such a run in this same iteration, so autoregulation simply holds its value.
    const float anaemia = s.V(kHaematocrit) - 5.0f;
    if (anaemia == 0.0f) return;
    s.V(kAutoregulation) = ((((1.05f - 2.0f / anaemia) * q + 1.0f) * 0.5f) * k.autoregulationRate +
                            s.V(kAutoregulation)) /
                           (k.autoregulationRate + 1.0f);
}

}  // namespace hydral
