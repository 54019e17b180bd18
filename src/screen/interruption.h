#pragma once
// The two ways out of the program: its normal end, and an interruption by the user (Control-C,
// Ctrl+Break, the window closed). Both leave the display in text mode with a blank screen.
#include <ostream>

#include "graphics/kit.h"

namespace hydral {

inline constexpr char kControlCMessage[] = "Control-C pressed";
inline constexpr char kTerminatingMessage[] = "Hydral terminating.";

// Stops the keyboard events, switches the display back to text mode and blanks the text screen.
// Nothing of the text rows, the line editor or the chart drawing may be used afterwards.
void shutdownScreen(Kit& kit);

// The interruption up to the end of the process: shutdownScreen, then "Control-C pressed" with a
// line end and "Hydral terminating." without one, on out (flushed).
void reportInterrupt(Kit& kit, std::ostream& out);

// The interrupt handler the text screen installs: reportInterrupt on the standard output, then
// the process ends with exit status 0 (or the one given: an output the user asked for, such
// as a screenshot, that could not be written). The patient's state is lost; nothing is saved.
[[noreturn]] void onInterrupt(Kit& kit, int exitStatus = 0);

}  // namespace hydral
