#pragma once
// Steps 3 to 17 of one iteration in the order the model runs them, without the clock, the death
// check or the display: lets the sub-model tests check their numbers on a whole iteration's worth
// of physiology without depending on the run loop.
#include "model/body_fluids.h"
#include "model/circulation.h"
#include "model/kidney.h"
#include "model/model_state.h"
#include "model/reference_tables.h"
#include "model/step_constants.h"

namespace hydral::testing {

inline void runPhysiologySteps(ModelState& s, const StepConstants& k, float activity,
                               float intakeWeight, bool settling) {
    updateVenousResistance(s, k);
    if (s.V(114) != 0.0f) giveParenteralFluid(s);
    const float leanMassBefore = updateLeanTissue(s, k);
    runCirculationPasses(s, k);
    finalCirculationPass(s, k, activity);
    vasopressinStep(s, k);
    kidneyStep(s, k);
    const float albuminLoss = updateAlbumin(s, k);
    updateOralIntake(s, k, intakeWeight);
    if (!settling) integrateBalances(s, k, intakeWeight, albuminLoss);
    const CellPartition cells = updateCellWater(s);
    distributeElectrolytes(s, k, cells);
    updateUreaAndCreatinine(s, k, leanMassBefore);
    updateInterstitialFluidAndPlasma(s, k);
    resetBaroreceptorsAndAutoregulation(s, k);
}

// The steady subject at the 60-minute interval the program starts with.
inline ModelState steadySubject() {
    ModelState s = kSteadyReference;
    s.V(81) = 0.041666668f;
    return s;
}

// One iteration of the steady subject, after its settling iteration (flat hourly pattern).
inline ModelState steadyAfterOneIteration() {
    ModelState s = steadySubject();
    const StepConstants k = computeStepConstants(s);
    runPhysiologySteps(s, k, 1.0f, 1.0f, true);
    runPhysiologySteps(s, k, 1.0f, 1.0f, false);
    return s;
}

}  // namespace hydral::testing
