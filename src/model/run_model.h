#pragma once
// The iteration that advances the patient, and what it hands to the layers that show things.
#include <cstdint>

#include "model/death_check.h"
#include "model/hourly_tables.h"
#include "model/model_state.h"
#include "model/reference_tables.h"
#include "model/run_records.h"

namespace hydral {

// The records a model run reads and writes, owned by the program's one long-lived state object.
struct Patient {
    ModelState state;
    ReferenceTables references;
    HourlyTables hourly;
    RunSettings settings;
    RunControl control;
};

// What the model must show, handed to the layer that draws. The model never draws.
class ModelObserver {
  public:
    virtual ~ModelObserver() = default;
    // An iteration selected for display (print code or end of a preset history), unless
    // RunControl::messageLevel is 0 or silentRun is set. Reads the patient's records itself.
    virtual void displayIteration() = 0;
    // Right after displayIteration, when the parenteral order has just been completed (V115 = 0
    // with V114 still set): infused is V117 >= 0, false for a withdrawal.
    virtual void parenteralCompleted(bool infused) = 0;
    // The death check found the patient dead (not gated by silentRun: a death is always shown).
    // The state is already as deathCheck left it (V27 = 6, V34 = 0.5).
    virtual void patientDied(const DeathFindings& findings) = 0;
};

// Runs `iterationsThisRun` iterations (none for 0 or less, though the clamps of V8, V12 and V81
// still apply). status is set by the death check of every iteration; a death ends the call at
// once, after the clock of that iteration has moved. linesSinceOutput counts iterations since the
// last display path. observer may be null (batch mode, tests).
void runModel(Patient& patient, PatientStatus& status, std::int16_t& linesSinceOutput,
              std::int16_t iterationsThisRun, ModelObserver* observer);

}  // namespace hydral
