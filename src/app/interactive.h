#pragma once
// The interactive program: display, keyboard, start-up, the session, and every way out.
#include <ostream>
#include <string>

#include "app/command_line.h"

namespace hydral {

// Runs the interactive program to its end and returns the exit status. executableDir is where the
// title font is looked for after the current directory. Exits through the interrupt path (status
// 0) from inside when the user presses Control-C or a headless key script is used up.
int runInteractive(const AppOptions& options, const std::string& executableDir, std::ostream& err);

// The directory of the running executable (from /proc/self/exe, else from argv[0]); empty when
// neither tells.
std::string executableDirectory(const char* argv0);

}  // namespace hydral
