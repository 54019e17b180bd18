// The batch command line on arbitrary arguments (the input split at each NUL or newline into
// arguments). Whatever is typed, the options give either one line that says what is wrong,
// every character of the argument it echoes written out so that nothing reaches the terminal
// raw, or a scenario that the engine accepts as it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/batch.h"
#include "fuzz_support.h"
#include "model/scenario.h"

namespace {

using hydral::fuzz::require;

std::vector<std::string> argumentsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"--batch"};
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    args.push_back(arg);
    return args;
}

bool isOneQuotedLine(const std::string& message) {
    if (message.rfind("hydral: ", 0) != 0) return false;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const hydral::BatchParse parsed = hydral::parseBatchOptions(argumentsOf(data, size));
    if (!parsed.error.empty()) {
        require(isOneQuotedLine(parsed.error), "a refusal is one line with no control character");
        return 0;
    }
    const hydral::Scenario& scenario = parsed.options.scenario;
    require(!hydral::checkScenario(scenario), "an accepted scenario passes the engine's check");
    for (const hydral::TimedAction& timed : scenario.actions)
        require(!hydral::checkAction(timed.action), "every accepted action passes its check");
    require(!parsed.options.csv.empty(), "an accepted table has somewhere to go");
    return 0;
}
