#pragma once
// The unit round trip. The model computes in g and mg only; the SI unit set (V100 = 1) is a way
// of showing and typing values. So SI is put on the patient only for the stretches that show or
// ask (the end-of-run dialogue, the values of a displayed point) and taken off when they end;
// a model run inside such a stretch (a preset's settling iteration) is the same trip the other
// way round. Each conversion covers the nine variables of the unit table and the reference table
// in use with them.
//
// Back to g and mg multiplies by each factor's reciprocal as a 32-bit float, so a round trip may
// change the last bits of a value, and those bits go on into the model. What the program computes
// therefore depends on exactly this sequence of conversions: one at each end of each stretch,
// never a copy kept aside instead, never one left out.
//
// V100 is read at each end as it stands then: a unit set changed inside the stretch (V100 typed
// as a variable, a backtrack) decides the conversion on the way out.
#include "model/run_model.h"
#include "model/subject.h"
#include "model/variable_catalogue.h"

namespace hydral {

// Whether the SI set is chosen.
inline bool showsSi(const ModelState& state) {
    return state.V(kUnitSet) == 1.0f;
}

class UnitRoundTrip {
  public:
    // `inside` is the conversion on entry: ToSi around what is shown or asked, ToGramsAndMilligrams
    // around a model run inside the dialogue.
    UnitRoundTrip(Patient& patient, UnitDirection inside) : patient_(patient), inside_(inside) {
        if (showsSi(patient_.state)) convertUnits(patient_, inside_);
    }
    ~UnitRoundTrip() {
        if (!stay_ && showsSi(patient_.state)) convertUnits(patient_, outside());
    }
    UnitRoundTrip(const UnitRoundTrip&) = delete;
    UnitRoundTrip& operator=(const UnitRoundTrip&) = delete;

    // The patient keeps the stretch's units when it ends: the user stopped in the dialogue.
    void stay() { stay_ = true; }

  private:
    UnitDirection outside() const {
        return inside_ == UnitDirection::ToSi ? UnitDirection::ToGramsAndMilligrams
                                              : UnitDirection::ToSi;
    }

    Patient& patient_;
    UnitDirection inside_;
    bool stay_ = false;
};

}  // namespace hydral
