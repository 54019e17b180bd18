/*
 * Turns the patient's factors and the iteration interval into the coefficients of one iteration.
 * The interval is held in days, so per-day rates are multiplied by it, while pure scales leave it
 * out. Three factors are first raised to a small floor in the state itself, so the change outlasts
 * the call, and the coefficients are computed from the raised values.
 */
#include "model/step_constants.h"

#include <algorithm>

namespace hydral {

namespace {

void raiseToAtLeast(float& value, float lowest) {
    if (value < lowest) value = lowest;
}

}  // namespace

StepConstants computeStepConstants(ModelState& s) {
    // Glomerular function, aldosterone function and the interval are divisors further on.
    raiseToAtLeast(s.V(kAldosteroneFunction), 0.0001f);
    raiseToAtLeast(s.V(kGlomerularFunction), 0.0001f);
    raiseToAtLeast(s.V(kIterationInterval), 0.0001f);

    const float days = s.V(kIterationInterval);
    StepConstants k{};
    // An interval of 1/24 day gives 60 minutes.
    k.minutesPerIteration = 1440.0f * days;
    k.setPointRate = 0.4f * days;
    // The loss is linear in the interval: 60 minutes keep 1 - 0.008288 / 24, about 0.99965. Two
    // half steps therefore do not give exactly the same result as one whole step.
    k.leanRetention = 1.0f - 0.008288f * days;
    k.leanGain = 0.002702f * days;
    k.albuminLossRate = 0.00216f * days * s.V(kKidneyProteinLoss);
    k.albuminRetention = 1.0f - 0.07f * days;
    k.albuminSynthesis = 0.0431f * days * (s.V(kDietProtein) + 120.0f);
    k.thirstScale = 7.2f * days;
    k.insensibleLoss = 420.0f * days;
    k.ureaOtherLoss = 8.0f * days;
    k.redCellRate = 1.2f * days;
    k.potassiumIntake = 0.79f * s.V(kDietProtein) * days + s.V(kDietExtraPotassium) * days;
    k.sodiumIntake = s.V(kDietSodium) * days;
    k.autoregulationRate = 0.2f * days;
    k.proteinTally = 0.3f * s.V(kDietProtein) * days;
    k.ureaProduction = 300.0f * s.V(kDietProtein) * days;
    k.venousResistanceScale =
        0.00324f * s.V(kVenousResistanceParameter) * s.V(kVenousResistanceFactor);
    k.contractilityScale = 0.00306f * s.V(kContractilityFactor);
    k.slowRate = 180.0f * days;
    k.arterialResistanceScale = 0.00144f * s.V(kArterialResistanceFactor);
    k.volumeDriveScale = 0.01f * s.V(kArterialResistanceFactor) * s.V(kVolumeDriveParameter);
    // Unlike the floors above, this one leaves the state unchanged; the scale does not fall below
    // 0.07.
    k.vasopressinScale = 0.01f * std::max(s.V(kVasopressinFunction), 7.0f);
    k.minimumIntake = s.V(kObligatoryOralIntake) * days;
    k.maximumIntake = s.V(kMaximumOralIntake) * days;
    k.interstitialOffsetRate = 0.008f * days;
    // This rate is divided by the interval, so shorter steps make it larger: 1440 at one hour, at
    // most about 600000 at the floor.
    k.interstitialRate = 60.0f / days;
    k.flowDriveScale = 0.01f * s.V(kArterialResistanceFactor);
    k.flowDriveSlope = 0.25f * k.flowDriveScale;
    k.minimumUrineFactor = 3.0f * days;
    k.ureaExcretionScale = 0.00085f * days;
    k.ureaExcretionCap = 0.025f * days;
    return k;
}

}  // namespace hydral
