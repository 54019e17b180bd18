#pragma once
// Two branches of the change menu. Change values sets any model variable by its code number
// (normally one of the 25 factors) and enters every change in the change log the chart draws.
// Run change sets the run length, the iteration interval, the print code, the display mode, the
// chart timescale and the eight selected variables. Both end back at the option menu.
//
// Values are typed in the unit set the dialogue shows: SI when chosen, since the main program
// converts the state around the dialogue.
#include <cstdint>

#include "dialogue/ask_response.h"
#include "dialogue/help_texts.h"
#include "model/run_model.h"
#include "model/run_records.h"
#include "present/run_chart.h"
#include "present/stored_series.h"

namespace hydral {

// The records the change options read and write, all owned by the program's state object.
struct ChangeRecords {
    AnswerReader& input;
    InfoPages& pages;      // the factor list and the fluid list the dialogues show themselves
    Patient& patient;      // V1..V120 and RunSettings
    StoredSeries& series;  // change log and customSet
    ChartFrame& frame;     // for the replay request
    ChartScale& scale;     // requestedTimescale
};

// The standard set of selected variables, chosen by typing 78 alone: fluid in, urine volume,
// mean blood pressure, plasma sodium and potassium, urine sodium and potassium, blood urea.
inline constexpr std::array<std::int16_t, 8> kStandardSelectedCodes{78, 77, 48, 32, 34, 59, 62, 35};
inline constexpr std::int16_t kStandardSetAnswer = 78;

// The fixed texts of the two branches.
inline constexpr char kFactorCountQuestion[] = "Type number of factors (1-25) to change";
inline constexpr char kRenalArteryNotice1[] = " The model does not permit you to insert";
inline constexpr char kRenalArteryNotice2[] = " a renal artery pressure drop greater than 30 mm Hg";
inline constexpr char kHoursQuestion[] = " Type no. of hours for run";
inline constexpr char kIntervalQuestion[] = " Type iteration interval in minutes";
inline constexpr char kNoChangeTail[] = ";  <ENTER> only = no change)";
inline constexpr char kPrintCodeQuestion[] =
    " Do you want 1.All, 2.Every 6th, or 3.Every 24th value printed?";
inline constexpr char kDisplayQuestionStart[] = " Do you want..1.Graphs + text, 2.Graphs only,";
inline constexpr char kDisplayQuestionEnd[] = " 3.Selected values only?";
inline constexpr char kTimescaleQuestion1[] =
    " Do you want  1) Automatic timescale selection,  or timescale of  2) 12 hr";
inline constexpr char kTimescaleQuestion2[] =
    " 3) 24 hr  4) 3 day  5) 6 day  6) 12 day 7) 24day?  ( <ENTER> alone=nochange )";
inline constexpr char kSelectedQuestionStart[] = " Selected values: Type up to 8 nos. (currently";
inline constexpr char kSelectedQuestion2[] =
    " (<ENTER> alone leaves unchanged; 78 gives standard set of variables)";

// Change values. choice becomes 3 (a fresh chart page) once the factor list has been shown over
// the chart.
void changeValues(ChangeRecords& records, RunChoice& choice);

// Run change. choice becomes 3 once the selected-values help has been shown over the chart.
void runChange(ChangeRecords& records, RunChoice& choice);

// Enters an intervention in the change log at the present clock time. The time is the chart's
// own hour count, so the replay request (which drops changes later than the clock) keeps it.
void logChange(ChangeRecords& records, std::int16_t factor, float value);

}  // namespace hydral
