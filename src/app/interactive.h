#pragma once
// The interactive program: display, keyboard, start-up, the session, and every way out.
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "app/paced_run.h"
#include "app/results_table.h"

namespace hydral {

// How the interactive program ended. An interrupt at a title page, before the program's own
// interrupt road is in place, ends it the platform's way: killed by the signal, as the shell
// expects of Control-C. main() does that once everything is closed; anyone else running the
// program in a process of its own (a test, a page that offers to start again) takes it as an end.
struct InteractiveEnd {
    int status = 0;
    bool endAsInterruptedProcess = false;
};

// Runs the interactive program to its end: Stop, an interrupt (Control-C, the window closed, a
// headless key script used up) or a failure to start. Everything it opened is closed again, the
// interrupt signal does what it did before and no request is left pending, so it can run again
// in the same process and the next run starts as the first did. out is the standard output (the
// variable listing, the two lines of an interrupt), err the error output; executableDir is where
// the title font is looked for after the current directory. With resultsRequests, the results
// table keeps its rows until they are asked for there (or the session ends); with paceRequests,
// every run is paced, and its pace changed and its points held there.
InteractiveEnd runInteractive(const AppOptions& options, const std::string& executableDir,
                              std::ostream& out, std::ostream& err,
                              ResultsRequests* resultsRequests = nullptr,
                              PaceRequests* paceRequests = nullptr);

// The directory of the running executable (from /proc/self/exe, else from argv[0]); empty when
// neither tells.
std::string executableDirectory(const char* argv0);

}  // namespace hydral
