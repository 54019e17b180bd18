/*
 * Calls parseCommandLine directly with argument lists and checks the two parts of its result: the
 * error text and the parsed options. Good input must leave the error empty, so the first two tests
 * assert that before they look at the options. Bad input is compared with the whole message, which
 * makes the wording part of what is tested. The last test compares the usage text with the table
 * of display names.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace hydral {
namespace {

TEST(CommandLine, ReadsEveryInteractiveOption) {
    auto r = parseCommandLine({"--display", "headless", "--keys", "k.txt", "--screen-log", "log",
                               "--screenshot", "s.png", "--session", "s.keys", "--results", "r.csv",
                               "--pace", "12.5"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.display, DisplayKind::Headless);
    EXPECT_EQ(r.options.keysFile, "k.txt");
    EXPECT_EQ(r.options.screenLogFile, "log");
    EXPECT_EQ(r.options.screenshotFile, "s.png");
    EXPECT_EQ(r.options.sessionFile, "s.keys");
    EXPECT_EQ(r.options.resultsFile, "r.csv");
    EXPECT_EQ(r.options.paceSecondsPerDay, 12.5);
    // Both ends of the range are accepted: 0 and 86400 pass here, while -1 and 86400.5 are refused
    // in BadArgumentsGiveOneLine.
    EXPECT_EQ(parseCommandLine({"--pace", "0"}).options.paceSecondsPerDay, 0.0);
    EXPECT_EQ(parseCommandLine({"--pace", "86400"}).options.paceSecondsPerDay, 86400.0);
    EXPECT_FALSE(r.options.batch);
}

TEST(CommandLine, ReadsTheAccessibilityOptions) {
    // Without the option, colours stays nullopt rather than becoming the default preset, so a
    // caller can tell "not asked" from "asked for default".
    const auto none = parseCommandLine({});
    EXPECT_EQ(none.options.colours, std::nullopt);
    EXPECT_FALSE(none.options.textOnly);
    auto r = parseCommandLine({"--text-only", "--colours", "colour-blind"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.textOnly);
    EXPECT_EQ(r.options.colours, ColourPreset::ColourBlind);
    // The last one given counts, as with every option that takes a value.
    r = parseCommandLine({"--colours", "colour-blind", "--colours", "high-contrast"});
    EXPECT_EQ(r.options.colours, ColourPreset::HighContrast);
}

TEST(CommandLine, BatchAnywhereHandsEverythingToTheBatchMode) {
    for (const char* modelOnly : {"--batch", "--variables"}) {
        // The option stands in the middle on purpose: neither the argument before it nor the
        // unknown one after it may raise an error here.
        auto r = parseCommandLine({"--steady", modelOnly, "--whatever"});
        EXPECT_EQ(r.error, "") << modelOnly;
        EXPECT_TRUE(r.options.batch) << modelOnly;
    }
}

TEST(CommandLine, BadArgumentsGiveOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // An empty value counts as a missing one, values are case-sensitive, and the pace takes plain
    // decimals only, so 1e3 is refused although 1000 would be in range.
    const Case cases[] = {
        {{"--fast"}, "hydral: unknown option '--fast' (try --help)"},
        {{"--display"}, "hydral: --display needs a value"},
        {{"--keys", ""}, "hydral: --keys needs a value"},
        {{"--display", "vga"}, "hydral: --display must be window, terminal or headless, not 'vga'"},
        {{"--session"}, "hydral: --session needs a value"},
        {{"--results", ""}, "hydral: --results needs a value"},
        {{"--pace", "-1"},
         "hydral: --pace must be seconds per simulated day between 0 and 86400, not '-1'"},
        {{"--pace", "86400.5"},
         "hydral: --pace must be seconds per simulated day between 0 and 86400, not '86400.5'"},
        {{"--pace", "1e3"},
         "hydral: --pace must be seconds per simulated day between 0 and 86400, not '1e3'"},
        {{"--colours", "Colour-Blind"},
         "hydral: --colours must be default, high-contrast or colour-blind, not 'Colour-Blind'"},
        {{"--colours", ""}, "hydral: --colours needs a value"},
        {{"--text-only=1"}, "hydral: unknown option '--text-only=1' (try --help)"},
        {{"--pace", "."},
         "hydral: --pace must be seconds per simulated day between 0 and 86400, not '.'"},
        // What is echoed is quoted: nothing in it breaks the line or reaches the terminal raw.
        {{"--fast\n--display"}, "hydral: unknown option '--fast\\x0A--display' (try --help)"},
        {{"--display", "\x1b]0;title\x07"},
         "hydral: --display must be window, terminal or headless, not '\\x1B]0;title\\x07'"},
        {{"--pace", "1\r"},
         "hydral: --pace must be seconds per simulated day between 0 and 86400, not '1\\x0D'"},
    };
    for (const Case& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error);
        // The message carries no line end of its own, and control characters must appear as
        // visible text: a newline in the argument becomes the four characters \x0A.
        EXPECT_EQ(r.error.find_first_of("\n\r\x1b\x07"), std::string::npos);
    }
}

// The usage is laid out by hand; the displays it names are the ones that can be asked for.
TEST(CommandLine, TheUsageNamesEveryDisplayThatCanBeAskedFor) {
    // Joins the names in table order with a bar between them, giving window|terminal|headless.
    std::string names;
    for (const NamedDisplay& display : kNamedDisplays)
        names += (names.empty() ? "" : "|") + std::string(display.name);
    // The closing bracket is part of the search, so a display added to the table but not to the
    // usage fails, as does a different order.
    EXPECT_NE(std::string(kUsage).find("[--display " + names + "]"), std::string::npos) << names;
}

}  // namespace
}  // namespace hydral
