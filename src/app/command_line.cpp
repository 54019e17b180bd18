/*
 * Turns the interactive program's arguments into an AppOptions, or into a one-line error, and
 * holds the usage and version texts. parseCommandLine first looks through the arguments for a
 * model-only mode, and otherwise walks them once from left to right, stopping at the first bad
 * one. Options that take a value share one check for its presence before their own branch reads
 * it. A repeated option keeps its last value, and the fields hold good values only while error is
 * empty.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/quoted_argument.h"

namespace hydral {

const char* const kUsage =
    "usage: hydral [--display window|terminal|headless] [--keys FILE|-] [--screen-log FILE]\n"
    "              [--screenshot FILE.png] [--session FILE] [--results FILE.csv]\n"
    "              [--pace SECONDS_PER_DAY] [--colours default|high-contrast|colour-blind]\n"
    "              [--text-only]\n"
    "       hydral --help|-h | --version\n"
    "       hydral --batch [--steady] [--preset N] [--interval MINUTES] [--hours H] [--every K]\n"
    "              [--csv FILE|-] [ACTION]... [--at HOURS ACTION...]...\n"
    "              ACTION: --set CODE=VALUE | --fluid NAME:ML:HOURS | --cancel-fluids |\n"
    "                      --store | --restore\n"
    "       hydral --variables [--csv FILE|-]\n";

const char* const kVersionLine = "hydral " HYDRAL_VERSION "\n";

std::optional<double> paceOf(const std::string& text, std::string& error) {
    const auto refused = [&] {
        error = "hydral: --pace must be seconds per simulated day between 0 and 86400, not " +
                quotedArgument(text);
        return std::nullopt;
    };
    // strtod by itself would also take leading spaces, signs, exponents, hexadecimal, "inf" and
    // "nan", so the characters are limited to digits and points first.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return refused();
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Catches what the character check lets through: "1.2.3" stops strtod at the second point, "."
    // converts nothing, and a very long run of digits overflows to infinity.
    if (end != text.c_str() + text.size() || !std::isfinite(seconds)) return refused();
    if (seconds > kSlowestPace) return refused();
    return seconds;
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    AppOptions& opt = result.options;
    // The model-only modes: the batch run and the catalogue take their own options.
    const auto modelOnly = [&args](const char* option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    // Decided before the walk, because the batch options would be refused there as unknown; every
    // other field keeps its default.
    if (modelOnly("--batch") || modelOnly("--variables")) {
        opt.batch = true;
        return result;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // The walk goes on after a flag, so a bad argument later on still sets error although
            // help is set.
            opt.help = true;
            continue;
        }
        if (arg == "--text-only") {
            opt.textOnly = true;
            continue;
        }
        if (arg == "--version") {
            opt.version = true;
            continue;
        }
        const bool takesValue = arg == "--display" || arg == "--keys" || arg == "--screen-log" ||
                                arg == "--screenshot" || arg == "--session" || arg == "--results" ||
                                arg == "--pace" || arg == "--colours";
        if (!takesValue) {
            result.error = "hydral: unknown option " + quotedArgument(arg) + " (try --help)";
            return result;
        }
        // An empty value counts as a missing one. The next argument is taken whatever it looks
        // like: "--keys --help" names a file "--help".
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            result.error = "hydral: " + arg + " needs a value";
            return result;
        }
        const std::string& value = args[++i];
        if (arg == "--display") {
            opt.display = displayNamed(value);
            if (!opt.display) {
                result.error = "hydral: --display must be " + displayNamesInWords() + ", not " +
                               quotedArgument(value);
                return result;
            }
        } else if (arg == "--keys") {
            opt.keysFile = value;
        } else if (arg == "--screen-log") {
            opt.screenLogFile = value;
        } else if (arg == "--session") {
            opt.sessionFile = value;
        } else if (arg == "--results") {
            opt.resultsFile = value;
        } else if (arg == "--pace") {
            // paceOf writes its refusal straight into result.error, so a bare return is enough
            // here.
            const auto pace = paceOf(value, result.error);
            if (!pace) return result;
            opt.paceSecondsPerDay = *pace;
        } else if (arg == "--colours") {
            opt.colours = colourPresetNamed(value);
            if (!opt.colours) {
                result.error = std::string("hydral: --colours must be ") + kColourPresetChoices +
                               ", not '" + value + "'";
                return result;
            }
        } else {
            // Only --screenshot is left by now; an option added to takesValue without a branch of
            // its own would land here.
            opt.screenshotFile = value;
        }
    }
    return result;
}

}  // namespace hydral
