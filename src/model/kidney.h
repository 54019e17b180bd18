#pragma once
// Kidney and hormones: vasopressin (step 8), the kidney with renin and aldosterone (step 9), and
// the piecewise-linear look-up both use.
#include <span>

#include "model/model_state.h"
#include "model/step_constants.h"

namespace hydral {

struct TablePoint {
    float x;
    float y;
};

// Piecewise-linear look-up in points of rising x; ends are held, never extrapolated.
// The table must hold at least one point.
float interpolateTable(float x, std::span<const TablePoint> table);

// Step 8: the osmotic and volume drive V40 and vasopressin V41.
void vasopressinStep(ModelState& state, const StepConstants& k);

// Step 9: glomerular filtration, renal blood flow, renin, aldosterone and the urine of this
// iteration; also limits V40 to 0..6.
void kidneyStep(ModelState& state, const StepConstants& k);

}  // namespace hydral
