// The web page's entry: one interactive session (or a batch run), run as main() runs it, each
// time the page starts one in the same module (the page calls it, not main()). Built into the
// web program only.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/interactive.h"
#include "app/paced_run.h"
#include "app/shortest_float_text.h"
#include "model/blood_pressure.h"
#include "platform/key_script.h"

namespace {

// The page keeps the title font at the root of the module's file system, its working directory.
constexpr char kPageProgramDirectory[] = "/";

// The running session's results rows, kept as numbers until the page asks for their text.
hydral::ResultsRequests resultsRequests;
// The running session's pace, which the page's speed control changes and its Pause holds.
hydral::PaceRequests paceRequests;

std::vector<std::string> argumentLines(const char* arguments) {
    std::vector<std::string> args;
    std::istringstream lines(arguments);
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    return args;
}

// The session, or with --batch the model alone (the page's run of the normal subject), as
// main() chooses between them.
int runAsMainDoes(const std::vector<std::string>& args) {
    const hydral::ParseResult parsed = hydral::parseCommandLine(args);
    if (parsed.options.batch) return hydral::runBatch(args, std::cout, std::cerr);
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << '\n';
        return 2;
    }
    return hydral::runInteractive(parsed.options, kPageProgramDirectory, std::cout, std::cerr,
                                  &resultsRequests, &paceRequests)
        .status;
}

}  // namespace

// arguments: the command line after the program's name, one argument a line. Returns the exit
// status main() would. An interrupt at a title page, which ends a native process by its signal,
// ends the session like any other interrupt here: the page starts the next one.
extern "C" int hydral_page_session(const char* arguments) {
    resultsRequests.numbers().clear();  // a session's plots start with its own first row
    const int status = runAsMainDoes(argumentLines(arguments));
    std::cout.flush();
    return status;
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

// The rows of the running (or last) session's results, as numbers: how many there are, and where
// they start in the module's memory (ResultsNumbers::kColumns floats a row: day, hour, minute,
// status, V1..V120). The page reads the rows added since it last looked, while the session runs
// (at a yield or a key wait) and after it has ended; the place moves as rows are added, so it is
// asked for each time. A new session starts them empty.
extern "C" int hydral_page_result_rows() {
    return static_cast<int>(std::min<std::size_t>(resultsRequests.numbers().rows(), INT_MAX));
}

extern "C" const float* hydral_page_result_numbers() {
    return resultsRequests.numbers().data();
}

// A value's text as the results CSV writes it; the text stays until the next call.
extern "C" const char* hydral_page_number_text(float value) {
    static std::string text;
    text = hydral::shortestFloatText(value);
    return text.c_str();
}

// The variable catalogue, as the native program's --variables writes it.
extern "C" const char* hydral_page_variables() {
    static const std::string catalogue = hydral::catalogueCsv();
    return catalogue.c_str();
}

// The length bytes at text as --pace reads them: their seconds per simulated day, or -1 when --pace
// would refuse them, which is then said on the error output in the program's words. It touches no
// session.
extern "C" double hydral_page_pace_of(const char* text, std::size_t length) {
    std::string error;
    const std::optional<double> pace = hydral::paceOf(std::string(text, length), error);
    if (pace) return *pace;
    std::cerr << error << '\n';
    return -1.0;
}

// The running session's pace from now on, in seconds per simulated day as --pace takes it (0: as
// fast as it can), a point waiting for its time included. Returns 0, changing nothing, for a
// value --pace would refuse.
extern "C" int hydral_page_set_pace(double secondsPerDay) {
    if (!(secondsPerDay >= 0.0 && secondsPerDay <= hydral::kSlowestPace)) return 0;
    paceRequests.setSecondsPerDay(secondsPerDay);
    return 1;
}

// Pause (1): the running session's run holds at its next point, the screen as it is, the page
// free meanwhile; Resume (0): it goes on.
extern "C" void hydral_page_hold(int holding) {
    paceRequests.setHolding(holding != 0);
}

// While the run holds: one point on, then it holds again.
extern "C" void hydral_page_step() {
    paceRequests.step();
}

// The number of the hold the running session's run is in (1 for its first), 0 while no run is
// held.
extern "C" int hydral_page_held() {
    return paceRequests.heldPoint();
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
