// The web page's entry: one interactive session, run as main() runs it, each time the page
// starts one in the same module (the page calls it, not main()). Built into the web program only.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/interactive.h"
#include "model/blood_pressure.h"
#include "model/variable_catalogue.h"
#include "platform/key_script.h"

namespace {

// The page keeps the title font at the root of the module's file system, its working directory.
constexpr char kPageProgramDirectory[] = "/";

// The running session's results rows, kept as numbers until the page asks for their text.
hydral::ResultsRequests resultsRequests;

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
    const hydral::InteractiveEnd end = hydral::runInteractive(
        parsed.options, kPageProgramDirectory, std::cout, std::cerr, &resultsRequests);
    std::cout.flush();
    return end.status;
}

// The running session's results file made whole: the rows it has kept so far are written there
// (the session writes the rest when it ends). Safe at a key wait or in the middle of a run, which
// keeps no row half made.
extern "C" void hydral_page_write_results() {
    resultsRequests.writeKept();
}

// The number of keys in text, the contents of a session file called name, as a session started on
// it reads them; -1 when it is no key script, which is then said on the error output in the words
// that session would use. It touches nothing of a running session (one may be waiting for a key),
// so the page can check a file before it ends the session the file would replace.
extern "C" int hydral_page_session_keys(const char* name, const char* text, std::size_t length) {
    const std::string_view script(text, length);
    std::string error;
    if (!hydral::checkKeyScriptFile(name, script, error)) {
        std::cerr << error << '\n';
        return -1;
    }
    hydral::KeyScriptReader reader(script);
    hydral::ScriptKey key;
    hydral::KeyScriptError unused;
    std::size_t count = 0;
    while (reader.next(key, unused)) ++count;
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

// The name and unit of variable code (1..kVariableCount) as the results CSV's numbers have it
// (g/mg units), "Name (unit)"; empty for any other code. Good until the next call.
extern "C" const char* hydral_page_variable_label(int code) {
    static std::string label;
    label.clear();
    if (code < 1 || code > hydral::kVariableCount) return label.c_str();
    const hydral::VariableInfo& info = hydral::variableInfo(code);
    label.append(info.name).append(" (").append(info.units.unit).append(")");
    return label.c_str();
}

// The running session's results rows so far, marker rows included (the CSV's rows after its
// header, once they are written): the page takes the rows between two key waits for one run's.
extern "C" std::size_t hydral_page_results_rows() {
    return resultsRequests.rowsKept();
}

// Systolic and diastolic pressure (mm Hg) from mean pressure V48, cardiac output V54 and heart
// rate V56, as the program shows them, into pressures[0..1]; 0 when there are none (no heart
// rate, or a value not finite), else 1.
extern "C" int hydral_page_blood_pressures(float v48, float v54, float v56, int* pressures) {
    const auto estimated = hydral::bloodPressures(v48, v54, v56);
    if (!estimated) return 0;
    pressures[0] = estimated->systolic;
    pressures[1] = estimated->diastolic;
    return 1;
}
