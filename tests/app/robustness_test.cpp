// The program started in hostile surroundings and stopped at awkward moments: colour and mode
// settings that are garbage, empty, huge or negative; no display and no terminal; title fonts
// that cannot be used; Control-C as a signal while it shows a title page, waits for a key or is
// held in the middle of a run.
// Each gives the defined behaviour or one clear line and a non-zero status, and never a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/pseudo_terminal.h"
#include "terminal_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

const char* const kColourVariables[] = {"HYDFORE", "HYDBACK", "HYDPROMPT", "HYDHELP", "HYDWARN",
                                        "HYDPLT1", "HYDPLT2", "HYDPLT3",   "HYDPLT4", "HYDPLT5"};

// A headless session: the two title pages, one typed line, then the script is used up.
struct Session {
    ProgramResult result;
    std::string log;
    std::string screenshot;  // its size
};
Session headlessSession(const std::vector<std::string>& env) {
    Scratch scratch("session");
    const std::string keys = scratch.file("keys.txt", "  a typed line\n");
    Session s;
    s.result = runProgram(hydralPath(),
                          {"--display", "headless", "--keys", keys, "--screen-log",
                           scratch.path("log"), "--screenshot", scratch.path("shot.png")},
                          scratch.dir, env);
    s.log = readFile(scratch.path("log"));
    s.screenshot = pngSize(scratch.path("shot.png"));
    return s;
}

std::vector<std::string> withoutSettings() {
    std::vector<std::string> env{"-u", "HYDMODE"};
    for (const char* name : kColourVariables) {
        env.push_back("-u");
        env.push_back(name);
    }
    return env;
}

// Colour settings only choose colours: whatever their text, the session runs as with none of
// them set and shows the same characters in the same places.
TEST(Robustness, ColourSettingsOfAnyTextChangeNothingButColours) {
    const Session plain = headlessSession(withoutSettings());
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    ASSERT_FALSE(plain.log.empty());
    const std::string values[] = {"",
                                  "garbage",
                                  "-1",
                                  "-32769",
                                  "32768",
                                  "99999999999999999999999999999999999999999",
                                  "-99999999999999999999999999999999999999999",
                                  " \t+14 and more",
                                  "0x0F",
                                  "\xc3\xa9\xff",
                                  std::string(5000, '7')};
    for (const std::string& value : values) {
        SCOPED_TRACE("value [" + value.substr(0, 40) + "]");
        std::vector<std::string> env{"-u", "HYDMODE"};
        for (const char* name : kColourVariables) env.push_back(std::string(name) + "=" + value);
        const Session s = headlessSession(env);
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_EQ(s.result.out, kInterruptLines);
        EXPECT_EQ(s.result.err, "");
        EXPECT_EQ(s.log, plain.log);
        EXPECT_EQ(s.screenshot, "640x480");
    }
}

// Only the first letter of HYDMODE counts; anything else falls back to the hardware's choice
// (640 x 480 for our VGA-class kit).
TEST(Robustness, DisplayModeSettingOfAnyText) {
    struct Case {
        std::string value;
        const char* size;
    };
    const Case cases[] = {{"", "640x480"},
                          {" E", "640x480"},  // the first character is the blank
                          {"-1", "640x480"},
                          {"99999999999999999999", "640x480"},
                          {"\xff\xfe", "640x480"},
                          {"\x01", "640x480"},
                          {"e\xff garbage", "640x350"},
                          {"Hercules", "720x348"},
                          {std::string("c") + std::string(60000, 'x'), "640x200"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("HYDMODE [" + c.value.substr(0, 20) + "]");
        const Session s = headlessSession({"HYDMODE=" + c.value});
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_EQ(s.result.out, kInterruptLines);
        EXPECT_EQ(s.result.err, "");
        EXPECT_EQ(s.screenshot, c.size);
    }
}

// No window can be opened and there is no terminal: standard input and output are files and the
// program has no controlling terminal (setsid), so not even /dev/tty is there.
TEST(Robustness, NoDisplayAndNoTerminalGiveOneLineAndStatus2) {
    Scratch scratch("nodisplay");
    // A window library that is no library: as if SDL were not installed.
    fs::create_directories(scratch.dir / "nosdl");
    std::ofstream(scratch.dir / "nosdl" / "libSDL2-2.0.so.0") << "not a library\n";
    const std::string noSdl = "LD_LIBRARY_PATH=" + (scratch.dir / "nosdl").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* says = "";
    };
    const Case cases[] = {
        {"default display", {}, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}},
        {"default display, no window library",
         {},
         {"-u", "WAYLAND_DISPLAY", "DISPLAY=:65432", noSdl}},
        {"window display, no window library",
         {"--display", "window"},
         {"-u", "WAYLAND_DISPLAY", "DISPLAY=:65432", noSdl},
         "cannot open a window: SDL 2 is not installed ("},
        {"window display, a renderer that is not there",
         {"--display", "window"},
         {"-u", "WAYLAND_DISPLAY", "DISPLAY=:65432", "HYDRAL_RENDERER=vulkan"},
         "cannot open a window: HYDRAL_RENDERER must be software or gl, not 'vulkan'\n"},
        {"default display, unreachable X server", {}, {"-u", "WAYLAND_DISPLAY", "DISPLAY=:65432"}},
        {"default display, garbage DISPLAY", {}, {"-u", "WAYLAND_DISPLAY", "DISPLAY=\xff garbage"}},
        {"terminal display", {"--display", "terminal"}, {}},
        {"window display", {"--display", "window"}, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}},
    };
    // Trying the window system starts D-Bus inside the window library, which keeps a buffer
    // for the life of the process: not ours to free, so not a leak the leak checker may report.
    const std::string suppressions = scratch.file("lsan.supp", "leak:libdbus-1.so\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"-w", hydralPath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = c.env;
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions);
        const ProgramResult r = runProgram("setsid", args, scratch.dir, env);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    }
}

const std::string kFontMissing = "Font file 'RomanTri.FNT' not found.";

std::string builtFont() {
    return readFile(fs::path(hydralPath()).parent_path() / "RomanTri.FNT");
}

// Title fonts the program cannot use, in the current directory, with a copy of the program that
// has no font beside it either: the one message and status 1, at once. A font with more after
// it than the program reads (9000 bytes) is still the font.
TEST(Robustness, TitleFontsThatCannotBeUsed) {
    struct Case {
        const char* name;
        int status;
        const char* err;
    };
    const std::string font = builtFont();
    ASSERT_LT(font.size(), 9000u);
    const Case cases[] = {{"endless", 1, kFontMissing.c_str()},
                          {"zeros", 1, kFontMissing.c_str()},
                          {"header only", 1, kFontMissing.c_str()},
                          {"font then junk past 9000 bytes", 0, ""},
                          {"dangling link", 1, kFontMissing.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch("font");
        fs::create_directories(scratch.dir / "bin");
        const fs::path exe = scratch.dir / "bin" / "hydral";
        fs::copy_file(hydralPath(), exe);
        const fs::path here = scratch.dir / "RomanTri.FNT";
        const std::string name = c.name;
        if (name == "endless")
            fs::create_symlink("/dev/zero", here);
        else if (name == "zeros")
            scratch.file("RomanTri.FNT", std::string(9000, '\0'));
        else if (name == "header only")
            scratch.file("RomanTri.FNT", font.substr(0, 16));
        else if (name == "dangling link")
            fs::create_symlink(scratch.dir / "nowhere", here);
        else
            scratch.file("RomanTri.FNT", font + std::string(20000, '\x7f'));
        const std::string keys = scratch.file("keys.txt", "  ");
        const ProgramResult r =
            runProgram(exe.string(), {"--display", "headless", "--keys", keys}, scratch.dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.status == 0 ? kInterruptLines : "");
    }
}

// A screen log and a screenshot on a full disk: the session runs its course, and the lost output
// is reported in one line and in the exit status instead of passing for complete.
TEST(Robustness, OutputsThatCannotBeWrittenAreReported) {
    struct Case {
        const char* option;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"--screen-log", "/dev/full",
         "cannot write screen log '/dev/full': No space left on device\n"},
        {"--screenshot", "/dev/full",
         "cannot write screenshot '/dev/full': No space left on device\n"},
    };
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Scratch scratch("lostoutput");
    // Ended by the used-up script (the interrupt road) and by Stop (the orderly road).
    const std::string ends[] = {"  a typed line\n", "  0\n1\n1\n 6\n"};
    for (const Case& c : cases) {
        for (const std::string& keys : ends) {
            SCOPED_TRACE(std::string(c.option) + " with keys [" + keys + "]");
            const ProgramResult r = runProgram(hydralPath(),
                                               {"--display", "headless", "--keys",
                                                scratch.file("keys.txt", keys), c.option, c.file},
                                               scratch.dir);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.message);
        }
    }
}

// --- the program on a pseudo-terminal, stopped with a real SIGINT ----------------------------

// Before the text screen is up (the title pages), Control-C ends the program the platform's
// way: killed by the signal, with nothing printed, but the terminal given back as it was.
TEST(Robustness, SignalAtATitlePageEndsTheDefaultWayWithTheTerminalRestored) {
    for (const char* keys : {"", " "}) {  // the first page, the second page
        SCOPED_TRACE(std::string("keys typed before: [") + keys + "]");
        TerminalProgram program({});
        ASSERT_TRUE(program.started());
        program.awaitKeyWait();
        if (*keys) {
            program.type(keys);
            program.awaitKeyWait();
        }
        program.signal(SIGINT);
        const int status = program.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(count(program.output(), "Control-C pressed"), 0);
        EXPECT_TRUE(program.terminalRestored());
        EXPECT_NE(program.output().rfind(kLeaveAlternateScreen), std::string::npos);
        EXPECT_EQ(program.errors(), "");
    }
}

// A lesson piped in (--keys -) with no display named and no window system: the terminal display
// takes the screen, the user types on there once the script is used up (at the pause after the
// settling run), and Stop ends it.
TEST(Robustness, AScriptOnStandardInputStillGetsTheTerminalByDefault) {
    TerminalProgram program({}, std::string("  1\n1\n1\n"));
    ASSERT_TRUE(program.started());
    program.awaitKeyWait();
    for (const char* keys : {" ", " "}) {  // the two pages of the report
        program.type(keys);
        program.awaitKeyWait();
    }
    program.type(" ");
    program.awaitKeyWait(kStopInTheOptionMenu);
    program.type("6\r");
    const int status = program.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program.errors();
    EXPECT_EQ(program.errors(), "");
    EXPECT_TRUE(program.terminalRestored());
    EXPECT_NE(program.output().rfind(kLeaveAlternateScreen), std::string::npos);
}

// Starts the program on the terminal and brings it to the line editor's key wait, with half a
// line typed.
void toTheLineEditor(TerminalProgram& program) {
    program.awaitKeyWait();                // the first title page
    for (const char* keys : {" ", " "}) {  // the second, then the introduction's question
        program.type(keys);
        program.awaitKeyWait();
    }
    program.type("half a line");
    program.awaitKeyWait("halfaline");
}

// The interrupt path as the user must see it: status 0, the terminal restored, and after the
// return to the terminal's own screen nothing but the two lines.
void expectInterruptPath(TerminalProgram& program) {
    const int status = program.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string& out = program.output();
    EXPECT_EQ(count(out, "Control-C pressed"), 1);
    EXPECT_EQ(count(out, "Hydral terminating."), 1);
    const std::size_t leave = out.rfind(kLeaveAlternateScreen);
    ASSERT_NE(leave, std::string::npos);
    // The terminal is back in its own modes (line ends as \r\n) when the lines are written.
    EXPECT_EQ(out.substr(leave + sizeof kLeaveAlternateScreen - 1),
              withTerminalLineEnds(kInterruptLines));
    EXPECT_TRUE(program.terminalRestored());
    EXPECT_EQ(program.errors(), "");
}

// Waiting for a key in the line editor: the terminal is restored, the two lines are printed
// once, after the last screen output, and the status is 0.
TEST(Robustness, SignalWhileWaitingForAKeyEndsThroughTheInterruptPath) {
    TerminalProgram program({});
    ASSERT_TRUE(program.started());
    toTheLineEditor(program);
    program.signal(SIGINT);
    expectInterruptPath(program);
}

// Control-C pressed three times at once. The program may answer the first and leave (the two
// lines, status 0), or a later one finds it not listening, before it has answered or while it
// leaves, and it ends the default way, killed by the signal; which of them depends on when each
// signal lands. Either way the terminal is restored, and the lines come at most once, after the
// terminal is given back.
TEST(Robustness, SignalsInQuickSuccessionNeverPrintTheLinesTwice) {
    TerminalProgram program({});
    ASSERT_TRUE(program.started());
    toTheLineEditor(program);
    for (int i = 0; i < 3; ++i) program.signal(SIGINT);
    const int status = program.finish();
    const std::string& out = program.output();
    const int pressed = count(out, "Control-C pressed");
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(count(out, "Hydral terminating."), 1);
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_LE(pressed, 1);
        EXPECT_LE(count(out, "Hydral terminating."), 1);
    }
    const std::size_t leave = out.rfind(kLeaveAlternateScreen);
    ASSERT_NE(leave, std::string::npos);
    if (pressed > 0) {
        EXPECT_GT(out.find("Control-C pressed"), leave);
    }
    EXPECT_TRUE(program.terminalRestored());
}

// A run of 240 hours at 5-minute iterations with every value in the table of selected values:
// twelve lines to a page and a pause after each, so the run cannot end before 239 more keys.
// The key for the first page's pause is typed with the terminal's output stopped: the program
// takes it and is then held in its next write to the screen, in the middle of the run, when the
// signal comes. (A chart run is no use here: on a fast machine it is over within one present
// interval and writes nothing to the terminal until the pause after it.)
TEST(Robustness, SignalDuringALongRunEndsThroughTheInterruptPath) {
    TerminalProgram program({});
    ASSERT_TRUE(program.started());
    toTheOptionMenu(program);
    // Run change: 240 hours, 5 minutes, all values, selected values only, the selected values
    // unchanged; then Continue, to the first page of the table.
    program.type("1\r4\r240\r5\r1\r3\r\r");
    program.awaitKeyWait();
    program.type("2\r");
    program.awaitKeyWait(kPressAnyKey);
    program.stopOutput();
    const std::size_t held = program.output().size();
    program.type(" ");
    program.awaitHeldWrite();
    program.signal(SIGINT);
    program.resumeOutput();
    expectInterruptPath(program);
    // The write the signal came into is finished: none of the screen is lost to it.
    const std::size_t leave = program.output().rfind(kLeaveAlternateScreen);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_NE(cellsWritten(program.output().substr(held, leave - held)), "")
        << "the screen being written when the signal came was dropped";
}

// After a day's run, the nurses' and lab report waiting for its key: the same way out.
TEST(Robustness, SignalDuringTheReportEndsThroughTheInterruptPath) {
    TerminalProgram program({});
    ASSERT_TRUE(program.started());
    toTheOptionMenu(program);
    program.type("2\r");
    program.awaitKeyWait(kPressAnyKey);  // the pause after the run, to look at the chart
    program.type(" ");
    program.awaitKeyWait(kReportHeading);
    program.signal(SIGINT);
    expectInterruptPath(program);
}

// Display mode 4 lists every variable on standard output, which is the terminal the display
// draws on: at the listing's key wait the terminal's normal screen shows it, as a pager leaves its
// page, and the key brings the program's screen back whole. Nothing is written again at the end.
TEST(Robustness, VariableListingUnderTheTerminalDisplayShowsOnTheNormalScreenAtItsKeyWait) {
    TerminalProgram program({});
    ASSERT_TRUE(program.started());
    toTheOptionMenu(program);
    // Run change: 1 hour at 60 minutes, all values, display mode 4.
    program.type("1\r4\r1\r60\r1\r4\r");
    program.awaitKeyWait();
    std::size_t before = program.output().size();
    program.type("2\r");  // Continue: the listing and its key wait
    program.awaitKeyWait();
    const std::string atTheWait = program.output().substr(before);
    const std::size_t leave = atTheWait.rfind(kLeaveAlternateScreen);
    ASSERT_NE(leave, std::string::npos) << "the normal screen";
    const std::string listing = atTheWait.substr(leave + sizeof kLeaveAlternateScreen - 1);
    // The heading and twelve lines of ten values, with the terminal's line ends; no more.
    EXPECT_EQ(listing.rfind(" Model Variables 1-120,     Day   1     7: 0 hr:min\r\n", 0), 0u)
        << ::testing::PrintToString(listing.substr(0, 120));
    EXPECT_EQ(count(listing, "\r\n"), 13);
    EXPECT_EQ(listing.size(), listing.rfind("\r\n") + 2) << "nothing after the listing";

    before = program.output().size();
    program.type(" ");  // the listing's key: the program's screen, with the pause after the run
    program.awaitKeyWait(kPressAnyKey);
    const std::string back = program.output().substr(before);
    EXPECT_EQ(back.rfind(kEnterAlternateScreen, 0), 0u)
        << ::testing::PrintToString(back.substr(0, 80));

    program.type(" ");
    program.awaitKeyWait(kStopInTheOptionMenu);
    program.type("6\r");
    const int status = program.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(count(program.output(), "Model Variables"), 1);
    EXPECT_TRUE(program.terminalRestored());
    EXPECT_EQ(program.errors(), "");
}

// Display mode 4's listing into a pipe whose reader has gone (`hydral --display terminal | head
// -c 10`): a write failure like any other. It is said once, on the error output; the session
// goes on on the terminal, through a second listing, to Stop; the status says the output was
// lost (1), and the terminal is given back.
TEST(Robustness, AListingIntoAPipeNobodyReadsIsAWriteFailureSaidOnce) {
    TerminalProgram program({}, {}, StandardOutput::Pipe);
    ASSERT_TRUE(program.started());
    toTheOptionMenu(program);
    program.closeOutputReader();
    // Run change: 1 hour at 60 minutes, all values, display mode 4.
    program.type("1\r4\r1\r60\r1\r4\r");
    program.awaitKeyWait();
    for (int run = 0; run < 2; ++run) {
        program.type("2\r");  // Continue: the listing and its key wait
        program.awaitKeyWait();
        program.type(" ");  // the pause after the run
        program.awaitKeyWait(kPressAnyKey);
        program.type(" ");
        program.awaitKeyWait(kStopInTheOptionMenu);
    }
    program.type("6\r");
    const int status = program.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(program.errors(), "cannot write standard output: Broken pipe\n");
    EXPECT_TRUE(program.terminalRestored());
    const std::string& out = program.output();
    const std::size_t leave = out.rfind(kLeaveAlternateScreen);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_EQ(out.substr(leave), "\x1b[?1049l") << "the terminal is left as it was";
}

}  // namespace
}  // namespace hydral::testing
