#pragma once
// The interactive program's command line (the batch mode parses its own options).
#include <optional>
#include <string>
#include <vector>

namespace hydral {

enum class DisplayChoice { Default, Window, Terminal, Headless };

struct AppOptions {
    DisplayChoice display = DisplayChoice::Default;
    std::optional<std::string> keysFile;  // "-" = standard input
    std::optional<std::string> screenLogFile;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> sessionFile;  // replayed first, then every key added to it
    std::optional<std::string> resultsFile;  // every shown iteration as a CSV row
    double paceSecondsPerDay = 0.0;          // 0: runs draw as fast as they can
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

extern const char* const kUsage;

// "hydral VERSION", one line with its line end.
extern const char* const kVersionLine;

}  // namespace hydral
