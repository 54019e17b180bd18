#pragma once
// Water, sodium, potassium, urea, creatinine, albumin and red cells moving between the body's
// compartments and the outside world. Steps 4, 5 and 10..16 of an iteration, called by runModel in
// its order, interleaved with the circulation and kidney steps.
#include "model/model_state.h"
#include "model/step_constants.h"

namespace hydral {

// Step 4: one iteration's portion of the active parenteral order (only while V114 != 0).
// Volume per iteration is 24 x V81 x V114 ml, cut to the remaining V115 for the last portion.
// A full portion carries the share 24 x V81 / V113 of the order's solutes (V42 Na, V43 K, V44
// albumin, V118 red cells). A cut portion carries them in proportion to the volume it actually
// gives, content x volume / V117, so an order never delivers more than it contains; this also
// settles a period of 0 (V113 = 0: the whole order, solutes included, in one iteration). Once
// V115 has reached 0 nothing more is given, although V114 stays set until the next display path.
void giveParenteralFluid(ModelState& state);

// Step 5: lean tissue turnover. Returns V20 as it was before the step (used by step 15).
float updateLeanTissue(ModelState& state, const StepConstants& k);

// Step 10: albumin synthesis and loss. Returns the albumin lost in the urine this iteration (g).
float updateAlbumin(ModelState& state, const StepConstants& k);

// Step 11: oral intake V79 driven by thirst and shaped by the hour's intake weight.
void updateOralIntake(ModelState& state, const StepConstants& k, float intakeWeight);

// Step 12: total body water, exchangeable sodium and potassium and the 24-hour totals. runModel
// skips it in the settling iteration (V95 = -1).
void integrateBalances(ModelState& state, const StepConstants& k, float intakeWeight,
                       float albuminLoss);

// Partition terms of step 13 that step 14 uses again.
struct CellPartition {
    float cellSodium;     // S0 = 0.3125 x V15: sodium counted with the cells, kept out of the
                          // osmotic balance (mmol)
    float ureaPotassium;  // Kx: a potassium amount that grows with blood urea (mmol)
};

// The cell water X (ml) at which the cations of cells and extracellular fluid are in osmotic
// equilibrium, from V15, V16 and V21: the positive root of the quadratic of step 13. A negative
// discriminant (no state within the change limits is known to give one, but rounding near a
// double root could) counts as 0, so X stays a number.
float cellWaterRoot(const ModelState& state);

// Step 13: cell water V30 from the osmotic equilibrium of the cations (a quadratic), pulled toward
// a base volume set by the lean mass.
CellPartition updateCellWater(ModelState& state);

// Step 14: V49, V65, V26, V36, V27, V37, V39, V38, V34, V32.
void distributeElectrolytes(ModelState& state, const StepConstants& k, const CellPartition& cells);

// Step 15: V17, V84, V35, V96, V97.
void updateUreaAndCreatinine(ModelState& state, const StepConstants& k, float leanMassBefore);

// Step 16: V91, V46, V89, V45, V80, V55, V87, V19, V94, V68 (the Starling balance of the plasma).
void updateInterstitialFluidAndPlasma(ModelState& state, const StepConstants& k);

}  // namespace hydral
