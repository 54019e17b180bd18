/*
 * Captures a patient's settings and state and later writes them back, settling a still pending
 * subject on a copy first so the const original keeps its pending mark.
 */
#include "model/stored_patient.h"

#include "model/clock.h"

namespace hydral {

StoredPatient storePatient(const Patient& patient) {
    if (patient.state.V(kClockMinutes) != kSettlingPending)
        return {patient.settings, patient.state};
    Patient settled = patient;
    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 0;
    // Runs one iteration; status and line count are locals dropped afterwards.
    runModel(settled, status, linesSinceOutput, 1, nullptr);
    return {settled.settings, settled.state};
}

void restorePatient(Patient& patient, const StoredPatient& stored, PatientStatus& status,
                    std::int16_t& linesSinceOutput) {
    // The patient's control and references are not stored, so they stay as they are.
    patient.settings = stored.settings;
    patient.state = stored.state;
    status = PatientStatus::Alive;
    linesSinceOutput = 0;
}

}  // namespace hydral
