#pragma once
// The text displays of display modes 3 and 4, written instead of the run chart at every displayed
// iteration: mode 3 one line of the time and the eight selected values, twelve lines to a page
// under a heading; mode 4 all 120 variables as a listing on the listing stream (the program's
// standard output), each followed by a key wait.
//
// Both read the model state as it stands when displayIteration calls them, that is already in the
// unit set shown (SI when V100 is 1); the stored point keeps g and mg whatever is shown here.
#include <ostream>

#include "graphics/colour_roles.h"
#include "model/run_model.h"
#include "present/run_chart.h"
#include "present/stored_series.h"
#include "screen/record_format.h"
#include "screen/text_screen.h"

namespace hydral {

// The lines of a mode-3 page; the last one is followed by the key wait.
inline constexpr int kTableLinesPerPage = 12;

// Heading of a page while the selected codes are the standard set (12 blanks in front).
inline constexpr char kTableStandardHeading[] =
    "In -Fluid- Out  Mean BP (Na)-Plasma-(K)  (Na)-Urine-(K)   Urea";
// Heading of a page after the user typed a set of codes; the codes follow on the next line.
inline constexpr char kTableCustomHeading[] = " Model Variables ";
// First line of every mode-4 listing, before the day.
inline constexpr char kListingHeading[] = " Model Variables 1-120,     Day ";
inline constexpr char kListingTimeUnit[] = " hr:min";

// What the two displays read and write: the text rows, the patient (state, clock, selected codes
// and the page's line count), the selection flag of the store, and the listing stream.
struct TableScreen {
    TextRows& rows;
    const ColourRoles& colours;
    Patient& patient;
    const StoredSeries& series;
    std::ostream& listing;
};

// Mode 3: a heading first when tableLineCount is 0 (the screen is cleared), then the value line
// " ddd.hh.mm" and the eight values (F8.1); after the twelfth line of a page, the key wait.
void showSelectedValues(TableScreen& screen);

// Mode 4: the screen is cleared, V1..V120 go to the listing stream under a heading with the
// clock (twelve lines of ten values, F7.1), then the key wait.
void listAllVariables(TableScreen& screen);

// Line 0..11 of the 120 variables as the listings show them: one blank, then ten values F7.1.
inline constexpr int kVariableLines = 12;
void writeVariableLine(RecordWriter& writer, const ModelState& state, int line);

// The run chart's hook for display modes 3 and 4.
class TabulatedDisplay final : public TabulatedOutput {
  public:
    explicit TabulatedDisplay(const TableScreen& screen) : screen_(screen) {}
    void showSelectedValues() override { hydral::showSelectedValues(screen_); }
    void listAllVariables() override { hydral::listAllVariables(screen_); }

  private:
    TableScreen screen_;
};

}  // namespace hydral
