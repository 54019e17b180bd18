#include "app/command_line.h"

#include <gtest/gtest.h>

namespace hydral {
namespace {

TEST(CommandLine, ReadsEveryInteractiveOption) {
    auto r = parseCommandLine({"--display", "headless", "--keys", "k.txt", "--screen-log", "log",
                               "--screenshot", "s.png"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.display, DisplayChoice::Headless);
    EXPECT_EQ(r.options.keysFile, "k.txt");
    EXPECT_EQ(r.options.screenLogFile, "log");
    EXPECT_EQ(r.options.screenshotFile, "s.png");
    EXPECT_FALSE(r.options.batch);
}

TEST(CommandLine, BatchAnywhereHandsEverythingToTheBatchMode) {
    auto r = parseCommandLine({"--steady", "--batch", "--whatever"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.batch);
}

TEST(CommandLine, BadArgumentsGiveOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--fast"}, "hydral: unknown option '--fast' (try --help)"},
        {{"--display"}, "hydral: --display needs a value"},
        {{"--keys", ""}, "hydral: --keys needs a value"},
        {{"--display", "vga"}, "hydral: --display must be window, terminal or headless, not 'vga'"},
    };
    for (const Case& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace hydral
