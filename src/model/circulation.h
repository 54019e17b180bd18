#pragma once
// Lumped circulation with baroreflex: steps 3, 6, 7 and 17 of an iteration and the two routines
// they call.
#include "model/model_state.h"
#include "model/step_constants.h"

namespace hydral {

// Mean circulatory filling pressure against venous return and cardiac output: writes V48, V52,
// V53, V54; V66 when the heart stops (0) or is damaged by a pressure of 160 mm Hg or more; may
// raise V13 to -2.
void solveCirculation(ModelState& state);

// Sympathetic drive V64 from the baroreceptor table; reads V48, which the caller has lowered by
// the set point V23 beforehand.
void baroreflex(ModelState& state);

// Step 3: venous resistance V28.
void updateVenousResistance(ModelState& state, const StepConstants& k);

// Step 6: four passes of contractility, venous capacitance, arterial resistance, solution and
// baroreflex, each mixing the new sympathetic drive into V31.
void runCirculationPasses(ModelState& state, const StepConstants& k);

// Step 7: renin effect on sympathetic activity, the hour's activity (hourly table entry), one more
// solution and the heart rate V56.
void finalCirculationPass(ModelState& state, const StepConstants& k, float hourlyActivity);

// Step 17: baroreceptor resetting V23 and whole-body autoregulation V86.
void resetBaroreceptorsAndAutoregulation(ModelState& state, const StepConstants& k);

}  // namespace hydral
