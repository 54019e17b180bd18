/*
 * Queues the timeline's rows as numbers and hands them to the store as CSV text. Shown iterations
 * and backtracks both enter through keep(), which writes once the mode's bound is reached; key
 * waits and writeKept() write what is left. start() has to come first, so that the header precedes
 * the rows.
 */
#include "app/results_table.h"

#include "app/csv_rows.h"

namespace hydral {

void ResultsTable::start() {
    std::string header;
    appendCsvHeader(header);
    write(header);
}

void ResultsTable::iterationShown(const Patient& patient, PatientStatus status) {
    keep(patient, static_cast<int>(status));
}

void ResultsTable::timelineRestored(const Patient& patient) {
    keep(patient, kRestoredRowStatus);
}

void ResultsTable::keyWait() {
    if (writing_ != Writing::WhenAsked) writeKept();
}

void ResultsTable::writeKept() {
    if (kept_.empty()) return;
    text_.clear();
    for (const Row& row : kept_) appendCsvRow(text_, row.clock, row.status, row.state);
    // Emptied whether or not the write succeeds, so no row is tried twice.
    kept_.clear();
    write(text_);
}

void ResultsTable::keep(const Patient& patient, int status) {
    if (failed_) return;  // nothing more is written, so nothing more is kept
    kept_.push_back(Row{patient.settings, status, patient.state});
    ++rowsKept_;
    // The queue length that triggers a write; 0 means no length does.
    const std::size_t bound = writing_ == Writing::EachRow    ? 1
                              : writing_ == Writing::InBlocks ? kRowsInABlock
                                                              : 0;
    if (bound != 0 && kept_.size() >= bound) writeKept();
}

void ResultsTable::write(const std::string& text) {
    if (failed_) return;
    failed_ = !store_.append(text);
}

}  // namespace hydral
