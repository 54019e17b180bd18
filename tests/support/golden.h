#pragma once
// Golden files: the expected output of a test, kept under tests/ and reviewed like code.
// A missing golden is written from the actual output and the test fails; a mismatch writes
// NAME-ACTUAL beside the golden and fails; HYDRAL_UPDATE_GOLDENS=1 rewrites the golden instead,
// a deliberate act whose result is reviewed in the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hydral::testing {

inline bool updatingGoldens() {
    const char* update = std::getenv("HYDRAL_UPDATE_GOLDENS");
    return update != nullptr && std::string(update) == "1";
}

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The first line where two texts differ, for the failure message.
inline std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected);
    std::istringstream a(actual);
    std::string el;
    std::string al;
    for (int line = 1;; ++line) {
        const bool haveE = static_cast<bool>(std::getline(e, el));
        const bool haveA = static_cast<bool>(std::getline(a, al));
        if (!haveE && !haveA) return "texts differ only in line ends";
        if (!haveE || !haveA || el != al)
            return "line " + std::to_string(line) + ": expected [" + (haveE ? el : "<end>") +
                   "], got [" + (haveA ? al : "<end>") + "]";
    }
}

inline ::testing::AssertionResult matchesGolden(const std::filesystem::path& golden,
                                                const std::string& actual) {
    std::filesystem::path actualPath = golden;
    actualPath += "-ACTUAL";
    if (updatingGoldens()) {
        writeWholeFile(golden, actual);
        std::filesystem::remove(actualPath);
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(golden)) {
        writeWholeFile(golden, actual);
        return ::testing::AssertionFailure()
               << "no golden " << golden << ": the candidate was written there; review it";
    }
    const std::string expected = readWholeFile(golden);
    if (expected == actual) {
        std::filesystem::remove(actualPath);
        return ::testing::AssertionSuccess();
    }
    writeWholeFile(actualPath, actual);
    return ::testing::AssertionFailure()
           << golden << " differs (" << firstDifference(expected, actual)
           << "); the actual output is in " << actualPath;
}

}  // namespace hydral::testing
