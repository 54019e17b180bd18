#pragma once
// The two ways out of the program: its normal end, and an interruption by the user (Control-C,
// Ctrl+Break, the window closed). Both leave the display in text mode with a blank screen. An
// interruption reaches the top of the program as the kit's Interrupted exception; onInterrupt is
// what is done there.
#include <ostream>

#include "graphics/kit.h"

namespace hydral {

inline constexpr char kControlCMessage[] = "Control-C pressed";
inline constexpr char kTerminatingMessage[] = "Hydral terminating.";

// Stops the keyboard events, switches the display back to text mode and blanks the text screen.
// Nothing of the text rows, the line editor or the chart drawing may be used afterwards. Safe to
// call again.
void shutdownScreen(Kit& kit);

// The end of the interrupt road: shutdownScreen, then "Control-C pressed" and "Hydral
// terminating.", each with a line end, on out (flushed). The patient's state is lost; nothing is
// saved. The program then ends with exit status 0 (or the one given by an output the user asked
// for, such as a screenshot, that could not be written).
void onInterrupt(Kit& kit, std::ostream& out);

}  // namespace hydral
