#pragma once
// Between runs: the pause, the reports, the complaints, and the option menu (or the death menu)
// with everything it leads to.
#include "dialogue/session.h"

namespace hydral {

inline constexpr char kOptionMenu[] =
    " Do you want to  1.Change, 2.Continue, 3.Restart, 4.Inspect, 5.Plot, 6.Stop";
inline constexpr char kDeathMenu[] = " ..1.Backtrack, 2.Continue, 3.Restart, 4.Inspect, 5.Stop";
inline constexpr char kChangeMenu[] =
    " 1.Change values, 2.Fluids(+/-), 3.Store/Bktrk, 4.Run change, 5.Presets";
inline constexpr char kHiddenPrintCodeQuestion[] = " Enter print code";
inline constexpr char kVariableListingHeading[] = " Model Variables (1-120),     Day";

// May change the model state, the settings, the snapshot and the status (a backtrack revives);
// sets iterationsThisRun when it returns a choice to continue.
RunChoice endOfRunDialogue(Session& session);

// The 120 variables, ten to a line in F7.1 under the day and time, from row 1 in the help colour.
void showVariableListing(Session& session);

}  // namespace hydral
