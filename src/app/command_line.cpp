#include "app/command_line.h"

#include <algorithm>

namespace hydral {

const char* const kUsage =
    "usage: hydral [--display window|terminal|headless] [--keys FILE|-] [--screen-log FILE]\n"
    "              [--screenshot FILE.png]\n"
    "       hydral --batch [--steady] [--preset N] [--set CODE=VALUE]... [--interval MINUTES]\n"
    "              [--hours H] [--every K] [--csv FILE|-]\n";

namespace {

std::optional<DisplayChoice> displayNamed(const std::string& name) {
    if (name == "window") return DisplayChoice::Window;
    if (name == "terminal") return DisplayChoice::Terminal;
    if (name == "headless") return DisplayChoice::Headless;
    return std::nullopt;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    AppOptions& opt = result.options;
    if (std::find(args.begin(), args.end(), "--batch") != args.end()) {
        opt.batch = true;
        return result;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            opt.help = true;
            continue;
        }
        const bool takesValue =
            arg == "--display" || arg == "--keys" || arg == "--screen-log" || arg == "--screenshot";
        if (!takesValue) {
            result.error = "hydral: unknown option '" + arg + "' (try --help)";
            return result;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            result.error = "hydral: " + arg + " needs a value";
            return result;
        }
        const std::string& value = args[++i];
        if (arg == "--display") {
            auto choice = displayNamed(value);
            if (!choice) {
                result.error =
                    "hydral: --display must be window, terminal or headless, not '" + value + "'";
                return result;
            }
            opt.display = *choice;
        } else if (arg == "--keys") {
            opt.keysFile = value;
        } else if (arg == "--screen-log") {
            opt.screenLogFile = value;
        } else {
            opt.screenshotFile = value;
        }
    }
    return result;
}

}  // namespace hydral
