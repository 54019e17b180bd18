#pragma once
// The one stored patient that store and restore (backtrack) keep: the clock, run settings and
// V1..V120, to go back to later, even after the patient has died. Storing replaces it.
#include <cstdint>

#include "model/model_state.h"
#include "model/run_model.h"
#include "model/run_records.h"

namespace hydral {

struct StoredPatient {
    RunSettings settings;  // the whole record: clock, run settings, complaint memory, table count
    ModelState state;      // V1..V120, in the unit set the patient is in when stored

    friend bool operator==(const StoredPatient&, const StoredPatient&) = default;
};

// The patient as it stands. A new subject still waiting for its settling iteration (V95 = -1,
// which leaves the clock where it is) is stored as that iteration will leave it, run silently on
// a copy: restored, it is the subject first shown at day 1, 06:00, and every iteration of the
// next run moves the clock.
StoredPatient storePatient(const Patient& patient);

// Brings back the stored clock, settings and variables and revives the patient: status Alive and
// linesSinceOutput 0.
void restorePatient(Patient& patient, const StoredPatient& stored, PatientStatus& status,
                    std::int16_t& linesSinceOutput);

}  // namespace hydral
