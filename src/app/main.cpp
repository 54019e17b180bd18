/*
 * Turns the command line into one outcome: a batch run, a usage error with status 2, the help or
 * version text, or the interactive session, whose end gives the exit status or a death by signal.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/interactive.h"
#include "platform/interrupt.h"
#include "platform/standard_descriptors.h"

int main(int argc, char** argv) {
    // Comes before any file is opened, since a new file takes the lowest free descriptor and could
    // end up standing in for a closed standard one.
    if (!hydral::openStandardDescriptors()) {
        std::cerr << "hydral: a standard descriptor is closed and /dev/null cannot be opened\n";
        return 2;
    }
    hydral::treatFileSizeLimitAsWriteFailure();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const hydral::ParseResult parsed = hydral::parseCommandLine(args);
    // Chosen ahead of the parse error: runBatch gets the raw arguments and the error stream
    // itself.
    if (parsed.options.batch) return hydral::runBatch(args, std::cout, std::cerr);
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << '\n';
        return 2;
    }
    if (parsed.options.help) {
        std::cout << hydral::kUsage;
        return 0;
    }
    if (parsed.options.version) {
        std::cout << hydral::kVersionLine;
        return 0;
    }
    hydral::treatBrokenPipesAsWriteFailures();
    const hydral::InteractiveEnd end = hydral::runInteractive(
        parsed.options, hydral::executableDirectory(argv[0]), std::cout, std::cerr);
    if (end.endAsInterruptedProcess) {
        std::cout.flush();  // the signal ends the process without flushing anything
        hydral::endByDefaultInterrupt();
    }
    return end.status;
}
