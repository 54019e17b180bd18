#include "app/option_files.h"

#include <optional>
#include <vector>

#include "platform/file_checks.h"
#include "platform/quoted_argument.h"

namespace hydral {

namespace {

struct OptionFile {
    const char* option;
    std::string path;
    const char* what;  // the file as messages name it; null for the key script, which is read
    std::string identity;
};

std::vector<OptionFile> filesNamed(const AppOptions& options) {
    const struct {
        const char* option;
        const std::optional<std::string>& path;
        const char* what;
    } named[] = {
        {"--keys", options.keysFile, nullptr},
        {"--session", options.sessionFile, "session file"},
        {"--results", options.resultsFile, "results file"},
        {"--screen-log", options.screenLogFile, "screen log"},
        {"--screenshot", options.screenshotFile, "screenshot"},
    };
    std::vector<OptionFile> files;
    for (const auto& n : named) {
        if (n.path) files.push_back({n.option, *n.path, n.what, fileIdentity(*n.path)});
    }
    return files;
}

// A key script that is also an output would be typed from what the session writes; two outputs
// in one file would write over each other.
bool noFileNamedTwice(const std::vector<OptionFile>& files, std::string& error) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (files[i].identity.empty() || files[i].identity != files[j].identity) continue;
            error = std::string("hydral: ") + files[i].option + " " +
                    quotedArgument(files[i].path) + " and " + files[j].option + " " +
                    quotedArgument(files[j].path) + " name the same file";
            return false;
        }
    }
    return true;
}

}  // namespace

bool checkOptionFiles(const AppOptions& options, std::string& error) {
    const std::vector<OptionFile> files = filesNamed(options);
    if (!noFileNamedTwice(files, error)) return false;
    for (const OptionFile& file : files) {
        if (file.what != nullptr && !checkWritable(file.path, file.what, error)) return false;
    }
    return true;
}

}  // namespace hydral
