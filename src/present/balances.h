#pragma once
// The INSPECT display: one text screen that sums up the patient's body fluids. Water, sodium,
// potassium, urea, osmolality and albumin of the whole body and of each compartment (cells,
// extracellular fluid, interstitial fluid, blood, plasma, red cells); the intake and urine since
// 06:00 with the urine concentrations worked out from them; and a block of pressures, flows,
// resistances and hormones. It ends with a key wait; the inspection menu then covers its lower
// rows.
#include "graphics/colour_roles.h"
#include "model/model_state.h"
#include "model/run_records.h"
#include "screen/text_screen.h"

namespace hydral {

// Draws the display over the whole screen in the help colour, then waits for a key at row 24 in
// the foreground colour. Reads the state in the unit set of the end-of-run options (V100) and the
// clock of settings. Writes V49 (extracellular fluid volume) := V89 + V46 before drawing, and
// that value stays in the state.
//
// With no urine counted since the daily totals were cleared (V77 = 0) the concentrations of the
// cumulative urine have no value: their four fields show asterisks, as any value without a figure
// does on these screens.
void showBalances(TextRows& rows, const ColourRoles& colours, ModelState& state,
                  const RunSettings& settings);

}  // namespace hydral
