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

// The values the solution reads and writes, chained from pass to pass in locals rather than
// through the state array. Every formula keeps its operand order, so the results are the same
// bits as computed in the array.
struct Circulation {
    float bloodVolume = 0.0f;
    float venousCapacitance = 0.0f;
    float intrathoracicPressure = 0.0f;
    float contractility = 0.0f;
    float venousResistance = 0.0f;
    float limitingFillingPressure = 0.0f;
    float arterialResistance = 0.0f;
    float heartMuscleCondition = 0.0f;
    float rightAtrialPressure = 0.0f;
    float capillaryPressure = 0.0f;
    float meanArterialPressure = 0.0f;
    float cardiacOutput = 0.0f;
};

Circulation circulationOf(const ModelState& s) {
    Circulation c;
    c.bloodVolume = s.V(kBloodVolume);
    c.venousCapacitance = s.V(kVenousCapacitance);
    c.intrathoracicPressure = s.V(kIntrathoracicPressure);
    c.contractility = s.V(kCardiacContractility);
    c.venousResistance = s.V(kVenousResistance);
    c.limitingFillingPressure = s.V(kLimitingFillingPressure);
    c.arterialResistance = s.V(kArterialResistance);
    c.heartMuscleCondition = s.V(kHeartMuscleCondition);
    c.rightAtrialPressure = s.V(kRightAtrialPressure);
    c.capillaryPressure = s.V(kCapillaryPressure);
    c.meanArterialPressure = s.V(kMeanArterialPressure);
    c.cardiacOutput = s.V(kCardiacOutput);
    return c;
}

// The values a pass may have changed; blood volume, venous resistance and the limiting filling
// pressure are only read.
void store(const Circulation& c, ModelState& s) {
    s.V(kVenousCapacitance) = c.venousCapacitance;
    s.V(kIntrathoracicPressure) = c.intrathoracicPressure;
    s.V(kCardiacContractility) = c.contractility;
    s.V(kArterialResistance) = c.arterialResistance;
    s.V(kHeartMuscleCondition) = c.heartMuscleCondition;
    s.V(kRightAtrialPressure) = c.rightAtrialPressure;
    s.V(kCapillaryPressure) = c.capillaryPressure;
    s.V(kMeanArterialPressure) = c.meanArterialPressure;
    s.V(kCardiacOutput) = c.cardiacOutput;
}

// The renin (as angiotensin) factor of arterial resistance. Renin stays put through the passes
// of an iteration, so the power is taken once for them.
float reninConstriction(const ModelState& s) {
    return std::pow(0.7f * s.V(kRenin), 1.1f) + 118.0f;
}

// Arterial resistance: renin and sympathetic tone constrict, whole-body autoregulation adapts it
// to flow. `activity` is 1 in the four baroreflex passes.
float arterialResistance(float reninFactor, float sympatheticActivity, const ModelState& s,
                         const StepConstants& k, float activity) {
    return reninFactor * (0.12f * sympatheticActivity + 0.847f) * s.V(kAutoregulation) *
           k.arterialResistanceScale * activity;
}

// The heart stops: no output, and every pressure falls to the filling pressure found.
void stopHeart(Circulation& c) {
    c.heartMuscleCondition = 0.0f;
    c.capillaryPressure = c.rightAtrialPressure;
    c.meanArterialPressure = c.rightAtrialPressure;
    c.cardiacOutput = 0.0f;
}

// Inlined into each pass, so the chained values stay in registers (a tenth of the model's time).
[[gnu::always_inline]] inline void solve(Circulation& c) {
    // 2400 ml of the blood volume is unstressed; the rest stretches the veins to the mean
    // circulatory filling pressure.
    const float filling = (c.bloodVolume - 2400.0f) / c.venousCapacitance;
    const float intrathoracicOnEntry = c.intrathoracicPressure;

    if (c.contractility <= 0.1f) {
        c.rightAtrialPressure = 0.5f * filling;
        stopHeart(c);
        return;
    }
    if (c.intrathoracicPressure < -2.0f) c.intrathoracicPressure = -2.0f;
    const float intrathoracic = c.intrathoracicPressure;

    c.rightAtrialPressure = intrathoracic;
    const float g = c.venousResistance * c.contractility;
    if (filling - c.rightAtrialPressure <= 0.0f) {
        // Nothing drives venous return into the chest.
        stopHeart(c);
        return;
    }

    // Trial with the atrium at its limiting filling pressure.
    c.rightAtrialPressure = c.limitingFillingPressure + intrathoracic;
    c.capillaryPressure = filling - c.rightAtrialPressure;
    bool atLimit = false;
    if (c.capillaryPressure >= 0.0f) {
        c.cardiacOutput = c.contractility * c.limitingFillingPressure;
        if (!(c.cardiacOutput > 0.0f)) c.cardiacOutput = 0.0f;
        if (c.capillaryPressure - c.cardiacOutput * c.venousResistance - c.rightAtrialPressure >
            0.0f) {
            // Venous return at the limit exceeds the most the heart can pump.
            c.rightAtrialPressure = 0.5f * (filling - c.limitingFillingPressure * g);
            atLimit = true;
        }
    }
    if (!atLimit) {
        // Output, contractility x (atrial - intrathoracic pressure), equals venous return,
        // (filling - 2 x atrial pressure) / venous resistance.
        c.rightAtrialPressure = (intrathoracic * g + filling) / (g + 2.0f);
        c.cardiacOutput = (c.rightAtrialPressure - intrathoracic) * c.contractility;
        if (!(c.cardiacOutput > 0.0f)) c.cardiacOutput = 0.0f;
    }
    c.capillaryPressure = filling - c.rightAtrialPressure;
    c.meanArterialPressure =
        c.cardiacOutput * c.arterialResistance + c.capillaryPressure + intrathoracicOnEntry;
    if (c.meanArterialPressure < 160.0f) return;

    // Sustained hypertension damages the heart and cuts its output; the pressure of this call
    // stands (capped at 250 mm Hg).
    float damage = 0.0f;
    if (c.meanArterialPressure >= 250.0f) {
        c.meanArterialPressure = 250.0f;
    } else {
        damage = (0.0386f - 0.00012f * c.meanArterialPressure) * c.meanArterialPressure - 2.11f;
    }
    c.heartMuscleCondition = (damage + 99.0f) * c.heartMuscleCondition * 0.01f;
    c.cardiacOutput = (damage + 0.1f) * c.cardiacOutput / 1.1f;
}

// Sympathetic drive from the table, for the mean arterial pressure above the set point.
float baroreceptorDrive(float x) {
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
    return 0.0555556f * drive;
}

}  // namespace

void solveCirculation(ModelState& s) {
    Circulation c = circulationOf(s);
    solve(c);
    store(c, s);
}

void baroreflex(ModelState& s) {
    s.V(kBaroreceptorDrive) = baroreceptorDrive(s.V(kMeanArterialPressure));
}

void updateVenousResistance(ModelState& s, const StepConstants& k) {
    s.V(kVenousResistance) = (s.V(kSympatheticActivity) + 2.444f) * k.venousResistanceScale;
}

void runCirculationPasses(ModelState& s, const StepConstants& k) {
    Circulation c = circulationOf(s);
    const float reninFactor = reninConstriction(s);
    const float setPoint = s.V(kBaroreceptorSetPoint);
    float sympathetic = s.V(kSympatheticActivity);
    float stressRelaxation = s.V(kVenousStressRelaxation);
    float drive = s.V(kBaroreceptorDrive);
    for (int pass = 0; pass < 4; ++pass) {
        c.contractility = (sympathetic + 2.5f) * c.heartMuscleCondition * k.contractilityScale;

        // Stress relaxation of the veins follows blood volume and the recent pressures slowly.
        float g = c.rightAtrialPressure + c.capillaryPressure + 13.6f;
        g = std::min(g, 34.0f);
        g = std::max(g, 22.0f);
        const float relaxationTarget =
            (c.bloodVolume - (60.0f / sympathetic + 278.0f) * 14.8f) * 0.03f + 2.0f * g + 128.0f;
        stressRelaxation = (relaxationTarget * k.slowRate + stressRelaxation) / (k.slowRate + 1.0f);
        if (stressRelaxation < 110.0f) stressRelaxation = 110.0f;

        c.venousCapacitance =
            (30.0f / sympathetic + 300.0f) * s.V(kVenousCapacitanceFactor) * 0.00492f +
            stressRelaxation - 170.0f;
        c.arterialResistance = arterialResistance(reninFactor, sympathetic, s, k, 1.0f);

        solve(c);

        // The baroreceptors see the pressure relative to their set point. Lowering and restoring
        // the mean pressure in float may change its last bit; that is the model's value from here
        // on.
        c.meanArterialPressure = c.meanArterialPressure - setPoint;
        drive = baroreceptorDrive(c.meanArterialPressure);
        c.meanArterialPressure = setPoint + c.meanArterialPressure;

        sympathetic = 0.7f * sympathetic + 0.3f * drive;
    }
    store(c, s);
    s.V(kSympatheticActivity) = sympathetic;
    s.V(kVenousStressRelaxation) = stressRelaxation;
    s.V(kBaroreceptorDrive) = drive;
}

void finalCirculationPass(ModelState& s, const StepConstants& k, float hourlyActivity) {
    // Renin (as angiotensin) raises sympathetic activity; above 4 ng/ml/h it counts as 4.
    const float sympathetic =
        (std::min(s.V(kRenin), 4.0f) + 8.7f) * s.V(kSympatheticActivity) * 0.1f;
    const float activity = (hourlyActivity + 1.0f) * 0.5f;
    Circulation c = circulationOf(s);
    c.contractility =
        (sympathetic + 2.5f) * c.heartMuscleCondition * k.contractilityScale * activity;
    c.arterialResistance = arterialResistance(reninConstriction(s), sympathetic, s, k, activity);
    solve(c);
    store(c, s);
    s.V(kSympatheticActivity) = sympathetic;

    // 7.7999997f is the float just below 7.8, not 7.8 itself.
    s.V(kHeartRate) = ((0.0108f * sympathetic + 0.01f) * sympathetic * 18.0f + 0.6f) *
                      (0.5f * c.rightAtrialPressure + 1.0f) * (c.contractility + 4.2f) * activity *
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
