#pragma once
// The model's CSV, shared by the batch mode and the results file of a session: a header, then one
// row per moment of the patient's timeline (day, hour, minute, status, V1..V120 in the model's g
// and mg units).
#include <string>

#include "app/shortest_float_text.h"
#include "model/model_state.h"
#include "model/run_records.h"

namespace hydral {

// The status column holds the patient's status (1 alive, 2 died), or this where a backtrack put
// the stored state back: the rows after it go on from that earlier moment.
inline constexpr int kRestoredRowStatus = 3;

void appendCsvHeader(std::string& csv);
void appendCsvRow(std::string& csv, const RunSettings& clock, int status, const ModelState& state);

}  // namespace hydral
