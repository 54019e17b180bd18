// The window library is loaded only for a window: the other displays, the batch and the listing
// run without it, and without it installed the window says so in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

// Every library the dynamic loader opened for the run (its LD_DEBUG=files trace), as text.
std::string librariesOpened(const Scratch& scratch, const std::vector<std::string>& args,
                            std::vector<std::string> env) {
    const fs::path traces = scratch.dir / "traces";
    fs::remove_all(traces);
    fs::create_directories(traces);
    env.push_back("LD_DEBUG=files");
    env.push_back("LD_DEBUG_OUTPUT=" + (traces / "trace").string());
    runProgram(hydralPath(), args, scratch.dir, env);
    std::string opened;
    for (const auto& trace : fs::directory_iterator(traces)) opened += readFile(trace.path());
    return opened;
}

TEST(DisplayLibraries, OnlyTheWindowLoadsSdl) {
    Scratch scratch("libraries");
    const std::string keys = scratch.file("empty.keys", "");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool loadsSdl;
    };
    const Case cases[] = {
        {"headless", {"--display", "headless", "--keys", keys}, false},
        {"batch", {"--batch", "--hours", "1"}, false},
        {"variables", {"--variables"}, false},
        {"terminal (there is none here)", {"--display", "terminal"}, false},
        // The window tries SDL, even though this X server is not there.
        {"window", {"--display", "window", "--keys", keys}, true},
    };
    for (const Case& c : cases) {
        const std::string opened =
            librariesOpened(scratch, c.args, {"-u", "WAYLAND_DISPLAY", "DISPLAY=:65431"});
        ASSERT_NE(opened.find("libc.so"), std::string::npos) << c.name << ": no loader trace";
        EXPECT_EQ(opened.find("libSDL2") != std::string::npos, c.loadsSdl) << c.name;
    }
}

}  // namespace
}  // namespace hydral::testing
