#pragma once
// A patient as the dialogue puts one in place: the 60-minute interval, g/mg units, the diurnal
// choice, a freshly built subject.
#include <cstdint>

#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"

namespace hydral::testing {

inline constexpr float kDiurnal = 1.0f;
inline constexpr float kSteady = 2.0f;

struct FreshSubject {
    Patient patient;
    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 0;
    std::int16_t iterationsThisRun = 0;

    explicit FreshSubject(float diurnalChoice) {
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(101) = diurnalChoice;
        buildSubject(patient, linesSinceOutput, iterationsThisRun);
    }

    void run(std::int16_t iterations, ModelObserver* observer = nullptr) {
        runModel(patient, status, linesSinceOutput, iterations, observer);
    }
    // The settling iteration that follows every subject start.
    void settle(ModelObserver* observer = nullptr) { run(iterationsThisRun, observer); }

    ModelState& state() { return patient.state; }
    RunSettings& settings() { return patient.settings; }
};

}  // namespace hydral::testing
