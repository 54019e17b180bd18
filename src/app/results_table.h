#pragma once
// --results FILE.csv: the patient's timeline of a session, as the batch CSV writes it (the same
// header, columns and numbers): a row for every iteration a run shows, a row with status 2 for the
// iteration of a death, and a marker row with status 3 where a backtrack goes back to the stored
// state, so the rows after it are read as a timeline of their own.
#include "dialogue/run_listener.h"
#include "platform/text_store.h"

namespace hydral {

class ResultsTable final : public RunListener {
  public:
    explicit ResultsTable(TextStore& store) : store_(store) {}

    // The header, at start-up.
    void start();

    void iterationShown(const Patient& patient, PatientStatus status) override;
    void timelineRestored(const Patient& patient) override;

    // Whether a row could not be written; no row is written after it, so the table has no gap.
    bool failed() const { return failed_; }

  private:
    void write(const std::string& text);

    TextStore& store_;
    bool failed_ = false;
};

}  // namespace hydral
