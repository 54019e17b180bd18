// The web page's entry: one interactive session, run as main() runs it, each time the page
// starts one in the same module (the page calls it, not main()). Built into the web program only.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/interactive.h"

namespace {

// The page keeps the title font at the root of the module's file system, its working directory.
constexpr char kPageProgramDirectory[] = "/";

std::vector<std::string> argumentLines(const char* arguments) {
    std::vector<std::string> args;
    std::istringstream lines(arguments);
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    return args;
}

}  // namespace

// arguments: the command line after the program's name, one argument a line. Returns the exit
// status main() would. An interrupt at a title page, which ends a native process by its signal,
// ends the session like any other interrupt here: the page starts the next one.
extern "C" int hydral_page_session(const char* arguments) {
    const hydral::ParseResult parsed = hydral::parseCommandLine(argumentLines(arguments));
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << '\n';
        return 2;
    }
    const hydral::InteractiveEnd end =
        hydral::runInteractive(parsed.options, kPageProgramDirectory, std::cout, std::cerr);
    std::cout.flush();
    return end.status;
}
