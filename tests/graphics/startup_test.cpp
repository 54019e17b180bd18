/*
 * Holds start-up to fixed results in two layers. The pure functions are fed tables of inputs:
 * environment texts, number texts and adaptor reports, with expected values beside them. The whole
 * start-up goes through runStartup, which plays scripted keys into a headless display and copies
 * frames, settings and the closing state into a StartupRun, so tests can judge them after the
 * display is gone. The font tests add a private current directory, because the font search depends
 * on it, and the last test compares the captured title pages with stored pictures.
 */
#include "graphics/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "graphics_test_support.h"
#include "platform/png_writer.h"
#include "support/golden_picture.h"

namespace hydral {
namespace {

using testing::environmentOf;
using testing::key;

// --- settings ----------------------------------------------------------------------------

TEST(StartupSettings, EachColourHasItsDefaultAndForeAndBackAreReadTwice) {
    struct SettingsCase {
        std::map<std::string, std::string> environment;
        // The title's colours are kept apart from the roles because the defaults differ: with
        // nothing set the title pen is -1 and its background 0, while the foreground role is 15
        // and the background role 1. A set variable reaches both, so HYDFORE=14 gives 14 twice.
        std::int16_t titlePen, titleBackground;
        ColourRoles roles;
    };
    // The HYDPLT5 value of 99 comes back as 99: reading a setting does not reduce it to the 16
    // colours of a screen mode.
    const SettingsCase cases[] = {
        {{}, -1, 0, {1, 15, 10, 14, 12, 10, 11, 12, 13, 14}},
        {{{"HYDFORE", "14"}}, 14, 0, {1, 14, 10, 14, 12, 10, 11, 12, 13, 14}},
        {{{"HYDBACK", "0"}}, -1, 0, {0, 15, 10, 14, 12, 10, 11, 12, 13, 14}},
        {{{"HYDPROMPT", "3"},
          {"HYDHELP", "4"},
          {"HYDWARN", "5"},
          {"HYDPLT1", "6"},
          {"HYDPLT2", "7"},
          {"HYDPLT3", "8"},
          {"HYDPLT4", "9"},
          {"HYDPLT5", "99"}},
         -1,
         0,
         {1, 15, 3, 4, 5, 6, 7, 8, 9, 99}},
        // Text that is no number is 0, not the default.
        {{{"HYDFORE", "white"}, {"HYDBACK", ""}}, 0, 0, {0, 0, 10, 14, 12, 10, 11, 12, 13, 14}},
    };
    for (const SettingsCase& c : cases) {
        const StartupSettings s = readStartupSettings(environmentOf(c.environment));
        EXPECT_EQ(s.titlePen, c.titlePen);
        EXPECT_EQ(s.titleBackground, c.titleBackground);
        const ColourRoles& r = s.colours;
        // Both lists name the roles in the same order, so a failure prints ten numbers against ten
        // and the position tells which role is wrong. Keep the two orders equal when a role is
        // added.
        const std::vector<std::int16_t> got{r.background, r.foreground, r.prompt, r.help,
                                            r.warning,    r.plot1,      r.plot2,  r.plot3,
                                            r.plot4,      r.plot5};
        const std::vector<std::int16_t> want{
            c.roles.background, c.roles.foreground, c.roles.prompt, c.roles.help,  c.roles.warning,
            c.roles.plot1,      c.roles.plot2,      c.roles.plot3,  c.roles.plot4, c.roles.plot5};
        EXPECT_EQ(got, want);
    }
}

TEST(StartupSettings, AreReadInTheirOrder) {
    std::vector<std::string> asked;
    // Answering nullopt leaves each variable unset, so the defaults apply and the recorded names
    // show the order of the lookups alone. The returned settings are not needed.
    readStartupSettings([&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        return std::nullopt;
    });
    const std::vector<std::string> order{"HYDFORE",   "HYDBACK", "HYDBACK", "HYDFORE",
                                         "HYDPROMPT", "HYDHELP", "HYDWARN", "HYDPLT1",
                                         "HYDPLT2",   "HYDPLT3", "HYDPLT4", "HYDPLT5"};
    EXPECT_EQ(asked, order);
}

TEST(StartupSettings, NumbersAreSignedDecimalsUpToTheFirstNonDigit) {
    struct NumberCase {
        const char* text;
        std::int16_t value;
    };
    // Leading spaces and tabs are skipped but a newline is not, so "\n5" is 0. A sign must touch
    // its digits: " - 3" is 0. Reading stops at the first other character, so "0x0F" yields the 0
    // before the x. Values beyond 16 bits stop at the nearer limit instead of wrapping: -99999
    // becomes -32768.
    for (const NumberCase& c :
         {NumberCase{"14", 14}, NumberCase{" \t 7", 7}, NumberCase{"-1", -1}, NumberCase{"+12", 12},
          NumberCase{"12abc", 12}, NumberCase{"0x0F", 0}, NumberCase{"abc", 0}, NumberCase{"", 0},
          NumberCase{"-", 0}, NumberCase{" - 3", 0}, NumberCase{"\n5", 0},
          NumberCase{"99999999999999999999", 32767}, NumberCase{"-99999", -32768}}) {
        EXPECT_EQ(parseSettingNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// --- display mode ------------------------------------------------------------------------

TEST(ChooseDisplayMode, HydmodeFirstLetterForcesAMode) {
    struct ForcedCase {
        const char* value;
        int mode;
    };
    // The first character decides, in either case, and the rest is ignored: "EGA" and "e" both
    // give 0x230. Blanks are not trimmed, so " E" forces nothing.
    for (const ForcedCase& c :
         {ForcedCase{"A", 0x80}, ForcedCase{"a", 0x80}, ForcedCase{"C", 0x6},
          ForcedCase{"E", 0x230}, ForcedCase{"e", 0x230}, ForcedCase{"EGA", 0x230},
          ForcedCase{"h", 0x8}, ForcedCase{"Hercules", 0x8},
          // anything else goes to the hardware rules, which choose 640x480 for our kit
          ForcedCase{"X", 0x232}, ForcedCase{"", 0x232}, ForcedCase{" E", 0x232},
          ForcedCase{"vga", 0x232}}) {
        EXPECT_EQ(chooseDisplayMode(environmentOf({{"HYDMODE", c.value}}), kAdaptorReport), c.mode)
            << '"' << c.value << '"';
    }
    // An unset HYDMODE ends at the same mode as an empty one.
    EXPECT_EQ(chooseDisplayMode(environmentOf({}), kAdaptorReport), 0x232);
    // A forced mode needs no adaptor report at all.
    EXPECT_EQ(chooseDisplayMode(environmentOf({{"HYDMODE", "c"}}), 0), 0x6);
}

TEST(ChooseDisplayMode, TheFirstRuleThatAppliesToTheReportWins) {
    struct RuleCase {
        // A label for the failure message; it is never passed to chooseDisplayMode.
        int rule;
        std::uint16_t report;
        // nullopt stands for a report from which no mode can be chosen.
        std::optional<int> mode;
    };
    // The order of the rules shows where a report could satisfy more than one. Report 0x110 holds
    // both 0x10 and 0x100: rule 8 answers 0x10 before rule 9 could answer 0x100. Likewise 0x920
    // holds 0x800, 0x100 and 0x20, and rule 9 takes it ahead of rules 10 and 11. Moving a rule
    // changes such rows first.
    const RuleCase cases[] = {
        {1, 0x208, 0x230},
        {1, 0x218, 0x200},
        {1, 0x214, 0x200},
        {1, 0x234, 0x230},
        {1, 0x30C, 0x230},  // rule 1 before rule 2
        {2, 0x300, 0x232},
        {2, 0x310, 0x233},
        {2, 0x360, 0x232},  // our kit's report
        {3, 0x200, 0x210},
        {3, 0x210, 0x200},
        {3, 0x270, 0x230},
        {3, 0x2B0, 0x230},
        {3, 0x230, 0x210},
        {3, 0x260, 0x210},
        {3, 0x250, 0x200},
        {4, 0x80, 0x80},
        {4, 0x81, 0x82},
        {4, 0x4081, 0x82},
        {5, 0x4000, 0x4000},
        {5, 0x4004, 0x4000},
        {6, 0x4, 0x6},
        {6, 0xC, 0x6},
        {7, 0x8, 0x8},
        {7, 0x18, 0x8},
        {8, 0x10, 0x10},
        {8, 0x12, 0x13},
        {8, 0x110, 0x10},
        {9, 0x100, 0x100},
        {9, 0x920, 0x100},
        {10, 0x800, 0x800},
        {10, 0x801, 0x801},
        {10, 0x822, 0x800},
        {11, 0x20, 0x20},
        {11, 0x62, 0x20},
        {12, 0x40, 0x42},
        {12, 0x43, 0x42},
        {13, 0x2, 0x2},
        {13, 0x3, 0x2},
        {14, 0x0, std::nullopt},
        {14, 0x1, std::nullopt},
        {14, 0x1000, std::nullopt},
        {14, 0xB001, std::nullopt},
    };
    for (const RuleCase& c : cases) {
        // The environment is empty so that HYDMODE cannot force a mode and bypass the rules.
        EXPECT_EQ(chooseDisplayMode(environmentOf({}), c.report), c.mode)
            << "rule " << c.rule << ", report " << std::hex << c.report;
    }
}

TEST(StartupFailures, MessagesAreExact) {
    EXPECT_EQ(startupFailureMessage(StartupFailure::NoGraphicsAdaptor),
              "No graphics adaptor(s) located.");
    EXPECT_EQ(startupFailureMessage(StartupFailure::FontNotFound),
              "Font file 'RomanTri.FNT' not found.");
    EXPECT_EQ(startupFailureMessage(StartupFailure::None), "");
}

// --- the whole start-up ------------------------------------------------------------------

struct StartupRun {
    StartupFailure failure = StartupFailure::None;
    // Filled in by startGraphics through a reference; the tests read it after a successful start.
    GraphicsStartup startup;
    std::vector<Framebuffer> pages;  // the frame at each key wait
    // The screen as start-up left it, before the dashed line is drawn.
    Framebuffer last;
    std::string dash7;  // a line drawn in dash style 7 afterwards, '#' where the pen colour lit
    bool closed = false;
};

// The default of two keys answers the two title pages. With fewer, Interrupted passes straight out
// of this function and no StartupRun is returned. The display, key chain and kit are local, so
// whatever a test wants to see has to be copied into the result here.
StartupRun runStartup(std::map<std::string, std::string> environment, int keys = 2,
                      const std::string& executableDir = testing::kBuildAppDir) {
    HeadlessDisplay display;
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    StartupRun run;
    // Must be set before startGraphics, since the title pages exist only while it waits for keys.
    // The frame is copied because the kit goes on drawing over it.
    kit.setKeyWaitObserver([&](const Framebuffer& frame) { run.pages.push_back(frame); });
    std::deque<KeyInput> script;
    for (int k = 0; k < keys; ++k) script.push_back(key(' '));
    kit.keys().setScript(script);
    run.failure =
        startGraphics(kit, environmentOf(std::move(environment)), executableDir, run.startup);
    // Taken before the test line below is drawn; otherwise its lit pixels would spoil the checks
    // that the screen is cleared.
    run.last = kit.frame();
    if (run.failure == StartupFailure::None) {
        // Columns 0 to 39 hold two full periods of the 20-pixel pattern, so the repeat is checked
        // as well as the pattern.
        kit.selectDashStyle(7);
        kit.moveTo(0, 5);
        kit.lineTo(39, 5);
        // Keeps the low four bits: the default pen of -1 becomes 15, and 14 stays 14.
        const auto pen = static_cast<std::uint8_t>(run.startup.settings.titlePen & 15);
        run.dash7 = testing::rowPattern(kit.frame(), 5, 0, 39, pen);
    }
    run.closed = display.closed();
    return run;
}

TEST(StartGraphics, ShowsTwoTitlePagesAndLeavesAClearedMeasuredScreen) {
    const StartupRun run = runStartup({{"HYDMODE", "E"}});
    ASSERT_EQ(run.failure, StartupFailure::None);
    // HYDMODE E: the EGA mode 0x230, 640 x 350 in 16 colours.
    EXPECT_EQ(run.last.width, 640);
    EXPECT_EQ(run.last.height, 350);
    EXPECT_EQ(run.last.colours, 16);
    // These are the highest coordinates, not counts: 640 columns end at 639 and 350 rows at 349.
    EXPECT_EQ(run.startup.plotArea.plotWidth, 639);
    EXPECT_EQ(run.startup.plotArea.plotHeight, 349);
    ASSERT_EQ(run.pages.size(), 2u) << "one key for each title page";
    for (const Framebuffer& page : run.pages) {
        EXPECT_GT(testing::countPixels(page, 15), 1000) << "lettering in the brightest colour";
        // The two counts add up to the whole screen, so no third colour appears on a title page.
        EXPECT_EQ(testing::countPixels(page, 15) + testing::countPixels(page, 0), 640 * 350);
    }
    EXPECT_EQ(testing::countPixels(run.last, 0), 640 * 350);
    EXPECT_EQ(run.dash7, "##########....##....##########....##....");  // dash-dot: 10, 4, 2, 4
    EXPECT_FALSE(run.closed);
}

TEST(StartGraphics, TitleColoursComeFromTheEnvironmentAndOnlyTheTextAreaIsCleared) {
    const StartupRun run = runStartup({{"HYDMODE", "h"}, {"HYDFORE", "14"}, {"HYDBACK", "4"}});
    ASSERT_EQ(run.failure, StartupFailure::None);
    // HYDMODE H: the Hercules mode 0x8, 720 x 348 in 2 colours.
    EXPECT_EQ(run.last.width, 720);
    // The mode has 2 colours, yet the frame records the colour numbers that were set, so the
    // counts below look for 14 and 4, not 1 and 0.
    EXPECT_EQ(run.last.colours, 2);
    EXPECT_EQ(run.startup.plotArea.plotHeight, 324);
    EXPECT_EQ(run.startup.settings.colours.foreground, 14);
    EXPECT_EQ(run.startup.settings.colours.background, 4);
    // Stops the test here if a page is missing, since pages[0] is read next.
    ASSERT_EQ(run.pages.size(), 2u);
    const Framebuffer& banner = run.pages[0];
    EXPECT_GT(testing::countPixels(banner, 14), 1000);
    EXPECT_EQ(testing::countPixels(banner, 14) + testing::countPixels(banner, 4), 720 * 348);
    // The second initialisation leaves the screen black; start-up clears rows 0..324 only.
    EXPECT_EQ(testing::countPixelsInRow(run.last, 0, 4), 720);
    // Row 324 is the plot height itself and is still cleared: the limit is inclusive, and the 23
    // rows from 325 to 347 keep colour 0.
    EXPECT_EQ(testing::countPixelsInRow(run.last, 324, 4), 720);
    for (int y = 325; y < 348; ++y) EXPECT_EQ(testing::countPixelsInRow(run.last, y, 0), 720) << y;
}

// Runs the start-up in a directory of its own, where the title font is whatever the test puts
// there, and no font is looked for anywhere else.
class StartGraphicsFont : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The process id and test name keep test processes running side by side out of each
        // other's folders. A folder left behind under the same name is emptied before use.
        dir_ = std::filesystem::temp_directory_path() /
               ("hydral_startup_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The current directory belongs to the whole process, so it is restored for later tests,
        // and before the folder it points to is deleted.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    // Returns an empty vector if the built font cannot be opened, so a caller has to check the
    // size before trusting a result based on it.
    static std::vector<char> goodFont() {
        std::ifstream in(testing::kBuildAppDir + "/RomanTri.FNT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeFont(const std::vector<char>& bytes) {
        // The bare file name puts the font in the current directory, which SetUp has made the
        // test's own. The stream closes on return, so the file is complete before start-up reads
        // it.
        std::ofstream out(kTitleFontFile, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

TEST_F(StartGraphicsFont, AFontThatCannotBeLoadedIsReportedWithTheDisplayBackInTextMode) {
    const std::vector<char> good = goodFont();
    ASSERT_GT(good.size(), 100u);
    struct FontCase {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the good font
        // comes in as the argument.
        void (*make)(const std::vector<char>& good);
    };
    const FontCase cases[] = {
        {"missing", [](const std::vector<char>&) {}},
        {"empty", [](const std::vector<char>&) { writeFont({}); }},
        {"truncated",
         [](const std::vector<char>& font) {
             // Keeps the first half, so the font begins properly and then ends too early.
             writeFont(std::vector<char>(font.begin(), font.begin() + font.size() / 2));
         }},
        {"a directory",
         [](const std::vector<char>&) { std::filesystem::create_directory(kTitleFontFile); }},
    };
    for (const FontCase& c : cases) {
        // Clears what the previous case left, be it a file or a folder; a name that does not exist
        // is no error.
        std::filesystem::remove_all(kTitleFontFile);
        c.make(good);
        // The empty executable folder offers no good copy to fall back on, so the broken one
        // decides the outcome.
        const StartupRun run = runStartup({}, 2, "");
        EXPECT_EQ(run.failure, StartupFailure::FontNotFound) << c.what;
        EXPECT_EQ(startupFailureMessage(run.failure), "Font file 'RomanTri.FNT' not found.");
        EXPECT_TRUE(run.closed) << c.what;
        // No key wait was reached although two keys were ready: the font fails before the first
        // title page.
        EXPECT_TRUE(run.pages.empty()) << c.what;
    }
    // The same file in the current directory is found.
    std::filesystem::remove_all(kTitleFontFile);
    writeFont(good);
    EXPECT_EQ(runStartup({}, 2, "").failure, StartupFailure::None);
}

TEST_F(StartGraphicsFont, FontBesideTheExecutableIsTheFallback) {
    EXPECT_EQ(runStartup({}, 2, testing::kBuildAppDir).failure, StartupFailure::None);
    // Here the executable's folder is the empty current directory, so neither place has a font.
    // This shows that the success above came from the build folder.
    EXPECT_EQ(runStartup({}, 2, dir_.string()).failure, StartupFailure::FontNotFound);
}

// Installed, the program is in PREFIX/bin and its font in PREFIX/share/hydral; a broken font
// beside the executable does not hide the installed one.
TEST_F(StartGraphicsFont, TheInstalledFontIsFoundBesideTheExecutablesFolder) {
    const std::filesystem::path bin = dir_ / "prefix" / "bin";
    const std::filesystem::path share = dir_ / "prefix" / "share" / "hydral";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    // Run before the copy is made, to prove that the later success is due to the font in share.
    EXPECT_EQ(runStartup({}, 2, bin.string()).failure, StartupFailure::FontNotFound);
    std::filesystem::copy_file(testing::kBuildAppDir + "/RomanTri.FNT", share / kTitleFontFile);
    // The temporary stream closes at the end of this statement, so the bad font is on disk before
    // the next run.
    std::ofstream(bin / kTitleFontFile) << "not a font";
    EXPECT_EQ(runStartup({}, 2, bin.string()).failure, StartupFailure::None);
}

// The program's own interrupt road is not in place yet: the interrupt leaves start-up, for the
// program to end as an unanswered Control-C ends it.
TEST(StartGraphics, AnInterruptAtATitlePageLeavesStartUp) {
    // No keys interrupts the first title page; one key answers that page and interrupts the
    // second.
    for (int keys : {0, 1}) {
        EXPECT_THROW(runStartup({}, keys), Interrupted) << keys << " keys";
    }
}

// --- golden pictures of the title pages --------------------------------------------------
// In tests/graphics/golden, as support/golden_picture.h keeps them.

void expectGolden(const Framebuffer& frame, const std::string& name) {
    testing::expectGoldenPicture(frame, std::filesystem::path(testing::kTestDir) / "golden" / name);
}

TEST(TitlePages, MatchTheirGoldenPictures) {
    struct GoldenCase {
        const char* mode;  // HYDMODE
        const char* size;
    };
    // "VGA" starts with no forcing letter, so the adaptor report picks 640x480; "EGA" forces its
    // mode by the E.
    for (const GoldenCase& c : {GoldenCase{"VGA", "640x480"}, GoldenCase{"EGA", "640x350"}}) {
        const StartupRun run = runStartup({{"HYDMODE", c.mode}});
        ASSERT_EQ(run.pages.size(), 2u);
        expectGolden(run.pages[0], std::string("title_page_1_") + c.size);
        expectGolden(run.pages[1], std::string("title_page_2_") + c.size);
    }
}

}  // namespace
}  // namespace hydral
