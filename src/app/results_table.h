#pragma once
// --results FILE.csv: the patient's timeline of a session, as the batch CSV writes it (the same
// header, columns and numbers): a row for every iteration a run shows, a row with status 2 for the
// iteration of a death, and a marker row with status 3 where a backtrack goes back to the stored
// state, so the rows after it are read as a timeline of their own.
//
// A row is kept as the model's numbers (the clock, the status and the 120 floats) and turned into
// text only when it is written: a row's text costs far more than the iteration that made it, most
// of all in a browser. Rows are written in blocks as a run makes them, at every key wait and at
// the end; a front may instead keep them until it asks (writeKept()), or have each written at once.
#include <cstddef>
#include <deque>
#include <string>

#include "dialogue/run_listener.h"
#include "model/model_state.h"
#include "model/run_records.h"
#include "platform/text_store.h"

namespace hydral {

class ResultsTable final : public RunListener {
  public:
    // Rows kept before a block is written: about 150 kB of text, few writes for a long run and
    // little memory for any.
    static constexpr std::size_t kRowsInABlock = 128;

    // When the rows kept are written without being asked for.
    enum class Writing {
        InBlocks,   // a block of rows at a time, bounded in memory
        EachRow,    // every row at once (a run drawn at a lecture's pace, watched as it grows)
        WhenAsked,  // only by writeKept(): the page, which asks when the rows are wanted
    };

    explicit ResultsTable(TextStore& store) : store_(store) {}

    void setWriting(Writing writing) { writing_ = writing; }

    // The header, at start-up.
    void start();

    void iterationShown(const Patient& patient, PatientStatus status) override;
    void timelineRestored(const Patient& patient) override;

    // The program waits for a key: what it has kept is written, unless it is kept until asked.
    void keyWait();
    // Writes every row kept so far.
    void writeKept();

    // Whether a row could not be written; no row is written after it, so the table has no gap.
    bool failed() const { return failed_; }
    // The rows kept since the start, written or not (marker rows too): the rows a run made are
    // those between the counts at the key waits before and after it.
    std::size_t rowsKept() const { return rowsKept_; }

  private:
    struct Row {
        RunSettings clock;
        int status = 0;
        ModelState state;
    };

    void keep(const Patient& patient, int status);
    void write(const std::string& text);

    TextStore& store_;
    Writing writing_ = Writing::InBlocks;
    std::deque<Row> kept_;  // grows without moving what it holds: a long session keeps many
    std::string text_;      // a block's text, its room used again for the next
    bool failed_ = false;
    std::size_t rowsKept_ = 0;
};

// A front's hold on the running session's results table, for a front that has its rows kept until
// it asks for them (the page): set up by the session's start, let go at its end.
class ResultsRequests {
  public:
    // Writes the rows the running session has kept; nothing when no session runs.
    void writeKept() {
        if (table_ != nullptr) table_->writeKept();
    }
    void hold(ResultsTable* table) { table_ = table; }
    // The running session's rows so far (ResultsTable::rowsKept); 0 when no session runs.
    std::size_t rowsKept() const { return table_ != nullptr ? table_->rowsKept() : 0; }

  private:
    ResultsTable* table_ = nullptr;
};

}  // namespace hydral
