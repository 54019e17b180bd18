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
    raiseToAtLeast(s.V(12), 0.0001f);
    raiseToAtLeast(s.V(8), 0.0001f);
    raiseToAtLeast(s.V(81), 0.0001f);

    const float days = s.V(81);
    StepConstants k{};
    k.minutesPerIteration = 1440.0f * days;
    k.setPointRate = 0.4f * days;
    k.leanRetention = 1.0f - 0.008288f * days;
    k.leanGain = 0.002702f * days;
    k.albuminLossRate = 0.00216f * days * s.V(11);
    k.albuminRetention = 1.0f - 0.07f * days;
    k.albuminSynthesis = 0.0431f * days * (s.V(2) + 120.0f);
    k.thirstScale = 7.2f * days;
    k.insensibleLoss = 420.0f * days;
    k.ureaOtherLoss = 8.0f * days;
    k.redCellRate = 1.2f * days;
    k.potassiumIntake = 0.79f * s.V(2) * days + s.V(3) * days;
    k.sodiumIntake = s.V(1) * days;
    k.autoregulationRate = 0.2f * days;
    k.proteinTally = 0.3f * s.V(2) * days;
    k.ureaProduction = 300.0f * s.V(2) * days;
    k.venousResistanceScale = 0.00324f * s.V(85) * s.V(7);
    k.contractilityScale = 0.00306f * s.V(4);
    k.slowRate = 180.0f * days;
    k.arterialResistanceScale = 0.00144f * s.V(5);
    k.volumeDriveScale = 0.01f * s.V(5) * s.V(112);
    k.vasopressinScale = 0.01f * std::max(s.V(10), 7.0f);
    k.minimumIntake = s.V(25) * days;
    k.maximumIntake = s.V(24) * days;
    k.interstitialOffsetRate = 0.008f * days;
    k.interstitialRate = 60.0f / days;
    k.flowDriveScale = 0.01f * s.V(5);
    k.flowDriveSlope = 0.25f * k.flowDriveScale;
    k.minimumUrineFactor = 3.0f * days;
    k.ureaExcretionScale = 0.00085f * days;
    k.ureaExcretionCap = 0.025f * days;
    return k;
}

}  // namespace hydral
