#pragma once
// The two reference states of the normal 70 kg subject, in ModelState layout and g/mg units.
//  - DiurnalReference: the state at 06:00 of the 24-hour periodic regime with the diurnal rhythm on
//    (V101 = 1); its totals V70..V78 are those of the 24 hours that ended at 06:00.
//  - SteadyReference: the steady state with the rhythm suppressed (V101 = 2).
// The constants below never change; the working copies in ReferenceTables follow the unit set
// (convertUnits converts the table in use together with the patient).
#include "model/model_state.h"

namespace hydral {

// One reference column of the variable catalogue laid out as a state.
constexpr ModelState referenceState(float VariableInfo::*column) {
    ModelState state;
    for (const VariableInfo& variable : kVariableCatalogue)
        state.V(variable.code) = variable.*column;
    return state;
}

inline constexpr ModelState kDiurnalReference = referenceState(&VariableInfo::diurnalReference);
inline constexpr ModelState kSteadyReference = referenceState(&VariableInfo::steadyReference);

// V101 = 2: the diurnal rhythm suppressed (1 is the normal rhythm, and so counts any other value).
inline constexpr float kRhythmSuppressed = 2.0f;

struct ReferenceTables {
    ModelState diurnal = kDiurnalReference;
    ModelState steady = kSteadyReference;
};

// The table in use: SteadyReference when V101 = 2, DiurnalReference for any other value.
ModelState& referenceTableInUse(ReferenceTables& tables, float v101);
const ModelState& referenceTableInUse(const ReferenceTables& tables, float v101);

}  // namespace hydral
