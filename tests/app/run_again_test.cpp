// The interactive program run again in the same process, as a test or a page that offers to
// start again runs it: whichever way a session ended (Stop, Control-C, the key script used up,
// an interrupt at a title page), the next one starts as the first did and shows the same screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/interactive.h"
#include "platform/interrupt.h"
#include "run_program.h"
#include "support/sigint_disposition.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

struct Ending {
    const char* name;
    std::string keys;
    std::string out;
    bool endAsInterruptedProcess;
};

struct Outcome {
    std::string log;
    std::string screenshot;
};

// A day's run of the normal subject, then Stop, Control-C or the keys used up at the option menu:
// the screens are those of the program run on its own, every time. The fourth session is
// interrupted at its first title page, before the program's own interrupt road is in place.
TEST(RunAgain, EverySessionInOneProcessStartsAsTheFirstDid) {
    const fs::path sessions = fs::path(HYDRAL_TEST_DIR) / "sessions";
    const std::string dayThenStop = readFile(sessions / "day_of_runs.keys");
    ASSERT_EQ(dayThenStop.substr(dayThenStop.size() - 2), "6\n");
    const std::string dayThenSix = dayThenStop.substr(0, dayThenStop.size() - 1);
    const std::string goldenLog =
        readFile(fs::path(HYDRAL_TEST_DIR) / "golden" / "day_of_runs.log");

    const std::vector<Ending> endings = {
        {"Stop", dayThenStop, "", false},
        {"Control-C", dayThenSix + "<C-C>\n", kInterruptLines, false},
        {"keys used up", dayThenSix, kInterruptLines, false},
        {"keys used up at a title page", "", "", true},
    };
    Scratch scratch("run-again");
    const auto before = sigintDisposition();
    std::vector<Outcome> first;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t e = 0; e < endings.size(); ++e) {
            const Ending& ending = endings[e];
            SCOPED_TRACE(std::string(ending.name) + ", round " + std::to_string(round + 1));
            AppOptions options;
            options.display = DisplayKind::Headless;
            options.keysFile = scratch.file("keys", ending.keys);
            options.screenLogFile = scratch.path("log");
            options.screenshotFile = scratch.path("shot.png");
            std::ostringstream out;
            std::ostringstream err;
            const InteractiveEnd end =
                runInteractive(options, std::string(HYDRAL_BUILD_DIR) + "/src/app", out, err);
            EXPECT_EQ(end.status, 0);
            EXPECT_EQ(end.endAsInterruptedProcess, ending.endAsInterruptedProcess);
            EXPECT_EQ(out.str(), ending.out);
            EXPECT_EQ(err.str(), "");
            EXPECT_FALSE(interruptRequested());
            EXPECT_EQ(sigintDisposition(), before);
            const Outcome outcome{readFile(scratch.path("log")),
                                  readFile(scratch.path("shot.png"))};
            EXPECT_EQ(pngSize(scratch.path("shot.png")), "640x480");
            if (!ending.endAsInterruptedProcess) {
                EXPECT_EQ(outcome.log, goldenLog) << "the screens of the program on its own";
            }
            if (round == 0) {
                first.push_back(outcome);
                continue;
            }
            EXPECT_EQ(outcome.log, first[e].log);
            EXPECT_EQ(outcome.screenshot, first[e].screenshot);
        }
    }
}

}  // namespace
}  // namespace hydral::testing
