#pragma once
// The interactive program's command line (the batch mode parses its own options).
#include <optional>
#include <string>
#include <vector>

#include "graphics/colour_presets.h"
#include "platform/display_factory.h"

namespace hydral {

struct AppOptions {
    std::optional<DisplayKind> display;   // none asked for: chooseDefaultDisplay
    std::optional<std::string> keysFile;  // "-" = standard input
    std::optional<std::string> screenLogFile;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> sessionFile;  // replayed first, then every key added to it
    std::optional<std::string> resultsFile;  // every shown iteration as a CSV row
    double paceSecondsPerDay = 0.0;          // 0: runs draw as fast as they can
    std::optional<ColourPreset> colours;     // none given: HYDCOLOURS, else the default
    bool textOnly = false;  // the terminal shows text cells only, and a summary after each run
    bool batch = false;  // --batch or --variables: everything else then belongs to the batch mode
    bool help = false;
    bool version = false;
};

struct ParseResult {
    AppOptions options;
    std::string error;  // one line, empty when the arguments are good
};

ParseResult parseCommandLine(const std::vector<std::string>& args);

// The slowest pace: a simulated day in a real one.
inline constexpr double kSlowestPace = 86400.0;

// SECONDS_PER_DAY as --pace reads it: a plain decimal number (no sign, exponent, infinity or
// hexadecimal) from 0 to kSlowestPace. Nullopt for anything else, error then the one line --pace
// gives for it.
std::optional<double> paceOf(const std::string& text, std::string& error);

extern const char* const kUsage;

// "hydral VERSION", one line with its line end.
extern const char* const kVersionLine;

}  // namespace hydral
