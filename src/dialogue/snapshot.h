#pragma once
// Store and backtrack: one stored copy of the whole simulation, to go back to later, even after
// the patient has died. Storing replaces it. It is taken silently when the first subject is
// built, with a message when a preset history is complete, and on request from the change menu.
//
// The snapshot always holds the model in the unit set the dialogue shows (SI when V100 is 1), the
// set the state is in whenever the dialogue stores or restores. The one store made outside the
// dialogue, the silent store of a new subject (StoreSilently), finds the subject in the model's
// g/mg set and not yet settled: its copy goes through the settling iteration the main program runs
// next (as every store of a subject awaiting it does) and is then converted as the main program
// converts the state after a run. So a restore is a
// plain copy of a subject as the user has seen it, a run from it moves the clock at every
// iteration, and the one conversion back to g/mg at the end of the dialogue is the only one.
#include <cstdint>
#include <vector>

#include "dialogue/ask_response.h"
#include "dialogue/run_listener.h"
#include "model/model_state.h"
#include "model/run_model.h"
#include "model/run_records.h"
#include "model/stored_patient.h"
#include "present/run_chart.h"
#include "present/stored_series.h"

namespace hydral {

// The stored patient (in the unit set the dialogue shows) and its chart records.
struct Snapshot : StoredPatient {
    StoredSeries series;  // chart points, change log, preset number, replay indices

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// What storeOrBacktrack is asked to do.
enum class SnapshotMode : std::uint8_t {
    Ask,  // the question: store (with the message) or restore
    StoreSilently,
    StoreWithMessage,
    Restore,
};

// What it did.
enum class SnapshotResult : std::uint8_t {
    Escaped,  // the user escaped from the question: nothing changed
    Stored,
    Restored,
};

inline constexpr char kStoreQuestion[] =
    " Do you want to 1.Store present state, 2.Backtrack to last stored state?";

// The records store and backtrack copy.
struct SnapshotRecords {
    AnswerReader& input;  // the question of mode 1 and the messages
    Patient& patient;     // V1..V120 and RunSettings (ChartScale and RunControl are not stored)
    StoredSeries& series;
    Snapshot& snapshot;
    const std::vector<RunListener*>& listeners;  // told of every restore
};

// Ask asks (help page 12) and goes on as StoreWithMessage or Restore; Restore restores without
// asking, revives the patient (status 1) and sets linesSinceOutput to 0.
[[nodiscard]] SnapshotResult storeOrBacktrack(SnapshotRecords& records, SnapshotMode mode,
                                              PatientStatus& status,
                                              std::int16_t& linesSinceOutput);

// The change menu's store/backtrack (Ask) and the death menu's backtrack (Restore), with what
// the dialogue does afterwards: the chart page begins no later than 00:00 of the present day;
// after a restore a fresh page with the restored points (choice 3 and a replay request). A store
// draws nothing over the chart and leaves the choice as it was: a fresh page that an earlier page
// over the chart (a help page, the variable listing) asked for is still drawn. An escape changes
// nothing and returns false.
bool storeOrBacktrackInDialogue(SnapshotRecords& records, ChartFrame& frame, SnapshotMode mode,
                                PatientStatus& status, std::int16_t& linesSinceOutput,
                                RunChoice& choice);

}  // namespace hydral
