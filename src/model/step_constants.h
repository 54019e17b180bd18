#pragma once
// Per-call constants of a model run: daily rates scaled to one iteration (V81 days) and factor
// scales, computed once at the start of runModel and used unchanged by all its iterations.
#include "model/model_state.h"

namespace hydral {

struct StepConstants {
    float minutesPerIteration;      // 1440 x V81
    float setPointRate;             // 0.4 x V81
    float leanRetention;            // 1 - 0.008288 x V81
    float leanGain;                 // 0.002702 x V81
    float albuminLossRate;          // 0.00216 x V81 x V11
    float albuminRetention;         // 1 - 0.07 x V81
    float albuminSynthesis;         // 0.0431 x V81 x (V2 + 120)
    float thirstScale;              // 7.2 x V81
    float insensibleLoss;           // 420 x V81
    float ureaOtherLoss;            // 8 x V81
    float redCellRate;              // 1.2 x V81
    float potassiumIntake;          // 0.79 x V2 x V81 + V3 x V81
    float sodiumIntake;             // V1 x V81
    float autoregulationRate;       // 0.2 x V81
    float proteinTally;             // 0.3 x V2 x V81
    float ureaProduction;           // 300 x V2 x V81
    float venousResistanceScale;    // 0.00324 x V85 x V7
    float contractilityScale;       // 0.00306 x V4
    float slowRate;                 // 180 x V81
    float arterialResistanceScale;  // 0.00144 x V5
    float volumeDriveScale;         // 0.01 x V5 x V112
    float vasopressinScale;         // 0.01 x max(V10, 7)
    float minimumIntake;            // V25 x V81
    float maximumIntake;            // V24 x V81
    float interstitialOffsetRate;   // 0.008 x V81
    float interstitialRate;         // 60 / V81
    float flowDriveScale;           // 0.01 x V5
    float flowDriveSlope;           // 0.25 x flowDriveScale
    float minimumUrineFactor;       // 3 x V81
    float ureaExcretionScale;       // 0.00085 x V81
    float ureaExcretionCap;         // 0.025 x V81
};

// Raises V12, V8 and V81 to at least 0.0001 (written back: they are divisors further on), then
// fills every field from the state.
StepConstants computeStepConstants(ModelState& state);

}  // namespace hydral
