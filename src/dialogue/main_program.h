#pragma once
// The program's spine: the start-up questions, the subject loop and the run loop, alternating a
// model run with the end-of-run dialogue until the user stops.
#include "dialogue/session.h"

namespace hydral {

// From the text screen's start to Stop; returns after shutdownScreen (exit status 0). An
// interrupt leaves as the kit's Interrupted exception, from the key wait or present where it is
// noticed; the caller ends the interrupt road (onInterrupt). Either way the session is spent: a
// dialogue run again starts from a new one.
void runMainProgram(Session& session);

// A help, introduction or inspection page (showInfoPage; the inspection pages may change nothing
// the caller needs to know here).
void showPage(Session& session, HelpPage page);

// One run: runModel for iterationsThisRun iterations, each displayed iteration drawn on the chart
// (or tabulated), the completion of a parenteral order and a death shown as they happen.
void runPatient(Session& session);

inline constexpr char kUnitsQuestion[] = " To use units of g and mg type 1.  For SI units type 2";
inline constexpr char kDiurnalQuestion[] =
    " For normal display type 1.  To suppress diurnal rhythm type 2";
inline constexpr char kThankYouStart[] = " Thank you for your interest. Please let ";
inline constexpr char kThankYouTutor[] = "your tutor";
inline constexpr char kThankYouEnd[] = " have any comments, suggestions or criticisms";

}  // namespace hydral
