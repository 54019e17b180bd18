/*
 * Writes a run's points as CSV rows to a text store; the header, the rows and the restore markers
 * all pass through write().
 */
#include "app/results_table.h"

#include <string>

#include "app/csv_rows.h"

namespace hydral {

void ResultsTable::start() {
    std::string header;
    appendCsvHeader(header);
    write(header);
}

void ResultsTable::iterationShown(const Patient& patient, PatientStatus status) {
    std::string row;
    appendCsvRow(row, patient.settings, static_cast<int>(status), patient.state);
    write(row);
}

void ResultsTable::timelineRestored(const Patient& patient) {
    std::string row;
    appendCsvRow(row, patient.settings, kRestoredRowStatus, patient.state);
    write(row);
}

void ResultsTable::write(const std::string& text) {
    // A header that fails at start-up already silences every later row.
    if (failed_) return;
    failed_ = !store_.append(text);
}

}  // namespace hydral
