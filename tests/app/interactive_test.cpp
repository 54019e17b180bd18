// The interactive program driven as a user would drive it: headless, with key scripts, from the
// outside (exit status, both output streams, the screen log and the screenshot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

// A scratch folder for one test, removed afterwards.
// The picture left at the end has the resolution of the display mode that start-up chose.
TEST(Interactive, ScreenshotHasTheChosenModesResolution) {
    struct Case {
        const char* hydmode;
        const char* size;
    };
    const Case cases[] = {{nullptr, "640x480"},
                          {"e", "640x350"},
                          {"h", "720x348"},
                          {"C", "640x200"},
                          {"A", "640x400"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hydmode ? c.hydmode : "(unset)");
        Scratch scratch("shot");
        const std::string keys = scratch.file("keys.txt", "  typed\n");
        const std::string png = scratch.path("s.png");
        std::vector<std::string> env{"-u", "HYDMODE"};
        if (c.hydmode) env = {std::string("HYDMODE=") + c.hydmode};
        const ProgramResult r =
            runProgram(hydralPath(), {"--display", "headless", "--keys", keys, "--screenshot", png},
                       fs::temp_directory_path(), env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pngSize(png), c.size);
    }
}

// Run from a folder without the font, with the executable (and so its own font) elsewhere.
TEST(Interactive, MissingTitleFontEndsWithTheExactMessageAndStatus1) {
    Scratch scratch("nofont");
    fs::create_directories(scratch.dir / "bin");
    fs::create_directories(scratch.dir / "work");
    const fs::path exe = scratch.dir / "bin" / "hydral";
    fs::copy_file(hydralPath(), exe);
    const ProgramResult r =
        runProgram(exe.string(), {"--display", "headless"}, scratch.dir / "work");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Font file 'RomanTri.FNT' not found.");
    EXPECT_EQ(r.out, "");
}

// A font file that cannot be used counts as missing: with no good one beside the executable
// either, the same message and status.
TEST(Interactive, UnusableTitleFontIsReportedAsNotFound) {
    struct Case {
        const char* name;
        bool directory;
        std::string content;
    };
    const Case cases[] = {
        {"empty", false, ""},
        {"garbage", false, "not a font at all"},
        {"truncated", false,
         readFile(fs::path(hydralPath()).parent_path() / "RomanTri.FNT").substr(0, 100)},
        {"directory", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch(std::string("badfont-") + c.name);
        fs::create_directories(scratch.dir / "bin");
        const fs::path exe = scratch.dir / "bin" / "hydral";
        fs::copy_file(hydralPath(), exe);
        if (c.directory)
            fs::create_directories(scratch.dir / "RomanTri.FNT");
        else
            scratch.file("RomanTri.FNT", c.content);
        const ProgramResult r = runProgram(exe.string(), {"--display", "headless"}, scratch.dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Font file 'RomanTri.FNT' not found.");
    }
}

TEST(Interactive, BadStartsGiveOneLineAndStatus2) {
    Scratch scratch("bad");
    const std::string badScript = scratch.file("bad.txt", "abc<Nope>\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* mustName;
    };
    const std::vector<Case> cases = {
        {"missing key script",
         {"--display", "headless", "--keys", scratch.path("none")},
         {},
         "none"},
        {"bad key script", {"--display", "headless", "--keys", badScript}, {}, "Nope"},
        {"unknown option", {"--colour"}, {}, "--colour"},
        {"bad display", {"--display", "paper"}, {}, "paper"},
        // Standard input and output are files here, and there is no X display to open.
        {"no display at all", {}, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}, "--display headless"},
        {"unwritable screen log",
         {"--display", "headless", "--screen-log", scratch.path("no/such/dir/log")},
         {},
         "log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult r = runProgram(hydralPath(), c.args, scratch.dir, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(c.mustName), std::string::npos) << r.err;
    }
}

TEST(Interactive, ControlCKeyEndsThroughTheInterruptPath) {
    Scratch scratch("ctrlc");
    const std::string keys = scratch.file("keys.txt", "  half a line<C-C>never typed\n");
    const std::string log = scratch.path("screen.log");
    const ProgramResult r =
        runProgram(hydralPath(), {"--display", "headless", "--keys", keys, "--screen-log", log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kInterruptLines);
    EXPECT_EQ(readFile(log).find("never"), std::string::npos);
}

TEST(Interactive, HelpPrintsTheUsage) {
    const ProgramResult r = runProgram(hydralPath(), {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--display window|terminal|headless"), std::string::npos);
}

// Every option either parser compares an argument with (a literal "--name" or "-x" in its
// source) is named in the usage, as a whole word.
TEST(Interactive, HelpNamesEveryOptionTheParsersTake) {
    const ProgramResult r = runProgram(hydralPath(), {"--help"});
    ASSERT_EQ(r.status, 0);
    const std::regex optionLiteral("\"(--?[a-z][a-z-]*)\"");
    std::vector<std::string> taken;
    for (const char* parser : {"command_line.cpp", "batch.cpp"}) {
        const std::string source =
            readFile(std::filesystem::path(HYDRAL_TEST_DIR) / "../../src/app" / parser);
        ASSERT_FALSE(source.empty()) << parser;
        for (std::sregex_iterator it(source.begin(), source.end(), optionLiteral), end; it != end;
             ++it)
            taken.push_back((*it)[1]);
    }
    EXPECT_NE(std::find(taken.begin(), taken.end(), "--version"), taken.end());
    for (const std::string& option : taken) {
        const std::regex named("(^|[\\s\\[|])" + option + "($|[\\s\\]|=])");
        EXPECT_TRUE(std::regex_search(r.out, named)) << option << " is missing from --help";
    }
}

TEST(Interactive, VersionIsOneLineWithTheProgramsName) {
    for (const auto& args : {std::vector<std::string>{"--version"},
                             std::vector<std::string>{"--display", "headless", "--version"}}) {
        const ProgramResult r = runProgram(hydralPath(), args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(std::regex_match(r.out, std::regex("hydral [0-9]+(\\.[0-9]+)+\n"))) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace hydral::testing
