// The files the program writes, in surroundings that are not kind to them: standard descriptors
// closed at start, a second program on the same session file, a start that fails, two options
// naming one file, a disk that fills up. No file asked for is corrupted, emptied or filled with
// something it should not hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

// The program started by a shell with the redirections given (say "1>&-") in front of it.
ProgramResult runRedirected(const Scratch& scratch, const std::string& redirections,
                            const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs{"-c", "exec \"$0\" \"$@\" " + redirections, hydralPath()};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/sh", shellArgs, scratch.dir);
}

// Started with a standard descriptor closed, the program must not open its session file onto
// it: the interrupt's two lines (standard output) and a notice (standard error) would be kept
// as keys.
TEST(ProgramFiles, ClosedStandardDescriptorsNeverCarryASessionFile) {
    const char* const closings[] = {"0<&-", "1>&-", "2>&-", "1>&- 2>&-", "0<&- 1>&- 2>&-"};
    const std::string typed = "  a typed line\n";
    for (const char* closing : closings) {
        SCOPED_TRACE(closing);
        Scratch scratch("closed-fds");
        const std::string keys = scratch.file("typed.keys", typed);
        const std::string session = scratch.path("saved.keys");
        // A results file on a full disk makes the program say a notice on standard error.
        const ProgramResult r = runRedirected(scratch, closing,
                                              {"--display", "headless", "--keys", keys, "--session",
                                               session, "--results", "/dev/full"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(readFile(session), typed);
    }
}

// The files of a folder with their texts.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().lexically_relative(dir).string()] =
            entry.is_regular_file() ? readFile(entry.path()) : "(not a plain file)";
    return files;
}

// A start that fails, whatever fails, leaves every file as it was and makes none: a results
// table keeps its rows, a session its keys, and a new session file is not left behind empty.
// Two options naming one file are refused, by any spelling of its name and before it is there.
TEST(ProgramFiles, AFailedStartLeavesEveryFileAsItWas) {
    Scratch scratch("failed-start");
    const std::string good = scratch.file("good.csv", "day,hour\n1,2\n");
    const std::string kept = scratch.file("s.keys", "  1\n");
    const std::string fresh = scratch.path("new.keys");
    const std::string noFolder = scratch.path("none/out");
    const auto sameFile = [](const char* a, const std::string& pa, const char* b,
                             const std::string& pb) {
        return std::string("hydral: ") + a + " '" + pa + "' and " + b + " '" + pb +
               "' name the same file\n";
    };
    const std::string enoent = "': No such file or directory\n";
    // Names are echoed in one line, whatever characters they hold.
    const std::string twoLines = scratch.path("two\nlines.keys");
    const std::string steering = scratch.path("none\x1b[2J/out");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string message;  // empty: any one line
    };
    const Case cases[] = {
        {"screen log in no folder",
         {"--results", good, "--session", fresh, "--screen-log", noFolder},
         "cannot write screen log '" + noFolder + enoent},
        {"screenshot in no folder",
         {"--results", good, "--session", kept, "--screenshot", noFolder},
         "cannot write screenshot '" + noFolder + enoent},
        {"results in no folder",
         {"--session", fresh, "--results", "/nonexistent/r.csv"},
         "cannot write results file '/nonexistent/r.csv" + enoent},
        {"no window system", {"--display", "window", "--results", good, "--session", fresh}, ""},
        {"session and results",
         {"--session", kept, "--results", kept},
         sameFile("--session", kept, "--results", kept)},
        {"one file by two spellings",
         {"--results", good, "--screen-log", "./good.csv"},
         sameFile("--results", good, "--screen-log", "./good.csv")},
        {"a key script that is an output",
         {"--keys", kept, "--session", kept},
         sameFile("--keys", kept, "--session", kept)},
        {"a screenshot over the session",
         {"--session", kept, "--screenshot", kept},
         sameFile("--session", kept, "--screenshot", kept)},
        {"one new file twice", {"--session", fresh, "--results", "none/../new.keys"}, ""},
        {"a name that would break the line",
         {"--session", twoLines, "--results", twoLines},
         "hydral: --session '" + scratch.path("two\\x0Alines.keys") + "' and --results '" +
             scratch.path("two\\x0Alines.keys") + "' name the same file\n"},
        {"a folder whose name steers the terminal",
         {"--screen-log", steering},
         "cannot write screen log '" + scratch.path("none\\x1B[2J/out") + enoent},
    };
    const auto before = filesIn(scratch.dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--display", "headless"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult r =
            runProgram(hydralPath(), args, scratch.dir, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message);
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(filesIn(scratch.dir), before);
    }
}

// A second program on a session or results file that a running session keeps is refused at its
// start, in one line naming the file: it runs nothing and writes nothing, neither there nor in
// its other files. The first session's file stays a session that replays.
TEST(ProgramFiles, ASecondProgramOnAKeptFileIsRefused) {
    Scratch scratch("two-writers");
    const std::string session = scratch.path("shared.keys");
    const std::string results = scratch.path("shared.csv");
    const std::string kToADaysRun = "  1\n1\n1\n   2\n";
    RunningSession first(scratch, kToADaysRun, session, results);
    ASSERT_TRUE(first.awaitRow("\n1,9,0,"));
    const std::string other = scratch.file("other.csv", "day,hour\n1,2\n");
    const std::string otherKeys = scratch.path("other.keys");
    const std::string inUse = "': it is in use by another program\n";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {"the session file",
         {"--session", session, "--results", other},
         "cannot write session file '" + session + inUse},
        {"the results file",
         {"--session", otherKeys, "--results", results},
         "cannot write results file '" + results + inUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keptBefore = readFile(session);
        const std::string log = scratch.path("second.log");
        std::vector<std::string> args{
            "--display",    "headless", "--keys", scratch.file("second.keys", "  1\n1\n1\n   6\n"),
            "--screen-log", log};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult r = runProgram(hydralPath(), args, scratch.dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(fs::exists(log)) << "the second program ran";
        EXPECT_EQ(readFile(session), keptBefore);
        EXPECT_EQ(readFile(other), "day,hour\n1,2\n");
        EXPECT_FALSE(fs::exists(otherKeys));
    }
    ASSERT_TRUE(first.kill()) << "the first session ended before the test was done with it";
    // The first session was killed in its run: it kept every key but the Enter that started it.
    const std::string kept = readFile(session);
    EXPECT_EQ(kept, kToADaysRun.substr(0, kept.size()));
    EXPECT_GE(kept.size(), kToADaysRun.size() - 1);
}

// The program with its files limited to size bytes (RLIMIT_FSIZE, as `ulimit -f` sets it: the
// program itself must turn SIGXFSZ into a failed write, as on a full disk, on a plain file);
// standard output thrown away.
ProgramResult runWithFileSizeLimit(const Scratch& scratch, rlim_t size,
                                   const std::vector<std::string>& args) {
    int errPipe[2];
    ProgramResult r;
    if (::pipe(errPipe) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{size, size};
        const int null = ::open("/dev/null", O_WRONLY);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(scratch.dir.c_str()) != 0 || null < 0)
            ::_exit(126);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        std::vector<std::string> argv{hydralPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    char chunk[4096];
    for (ssize_t n; (n = ::read(errPipe[0], chunk, sizeof chunk)) > 0;)
        r.err.append(chunk, static_cast<std::size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// What a session typing keys under a file-size limit kept in the file that option ("--session",
// "--results") names at path: said once to be cut short (what: "session file"), with the exit
// status saying something was lost, and the first part of whole, no longer than the limit.
std::string keptUnderLimit(const Scratch& scratch, rlim_t limit, const std::string& keys,
                           const std::string& option, const std::string& path,
                           const std::string& what, const std::string& whole) {
    const ProgramResult r = runWithFileSizeLimit(
        scratch, limit, {"--display", "headless", "--keys", keys, option, path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot write " + what + " '" + path +
                         "': File too large (the session goes on; nothing more is kept in it)\n");
    const std::string kept = readFile(path);
    EXPECT_LE(kept.size(), limit);
    EXPECT_EQ(kept, whole.substr(0, kept.size()));
    return kept;
}

// A disk that fills up in the middle of a piece (a key name, a line): the failure is said once,
// the session goes on to its Stop, the status says something was lost, and the session file
// keeps only whole keys, so it replays.
TEST(ProgramFiles, AFileSizeLimitCutsTheSessionFileOnlyBetweenKeys) {
    // The title pages, the notes, g and mg, the rhythm, the settling run; a change of factor 1
    // typed with corrections; a day's run; Stop.
    const std::string typed = "  1\n1\n1\n   1\n1\n1 5<BS><BS><BS><Left>1\n1.2\n4\n2\n   2\n   6\n";
    const std::string kept = typed.substr(0, typed.rfind("6\n"));
    for (const rlim_t limit : {rlim_t{3}, rlim_t{25}, rlim_t{30}, rlim_t{33}}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Scratch scratch("fsize");
        const std::string keys = scratch.file("typed.keys", typed);
        const std::string session = scratch.path("saved.keys");
        const std::string saved =
            keptUnderLimit(scratch, limit, keys, "--session", session, "session file", kept);
        const ProgramResult replay =
            runProgram(hydralPath(), {"--display", "headless", "--session", session}, scratch.dir);
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(readFile(session), saved) << "the replay added to it";
    }
}

// A disk that fills up while a long run writes its results: the failure is said once, the
// session goes on to its Stop, and the results file is the first rows of the whole table, each
// row whole (rows are written a block at a time, and a block written in part is taken back).
TEST(ProgramFiles, AFileSizeLimitCutsTheResultsFileOnlyBetweenRows) {
    // The settling run, then 240 hours at 5 minutes, all values printed; Stop.
    const std::string typed = "  1\n1\n1\n   1\n4\n240\n5\n1\n\n\n\n2\n   6\n";
    Scratch scratch("fsize-results");
    const std::string keys = scratch.file("typed.keys", typed);
    const std::string whole = scratch.path("whole.csv");
    const ProgramResult normal = runProgram(
        hydralPath(), {"--display", "headless", "--keys", keys, "--results", whole}, scratch.dir);
    ASSERT_EQ(normal.status, 0) << normal.err;
    const std::string table = readFile(whole);
    ASSERT_GT(table.size(), 2'000'000u) << "the run wrote fewer rows than a test of blocks needs";
    for (const rlim_t limit : {rlim_t{100}, rlim_t{300'001}, rlim_t{1'500'000}}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::string results = scratch.path("limited.csv");
        const std::string kept =
            keptUnderLimit(scratch, limit, keys, "--results", results, "results file", table);
        EXPECT_TRUE(kept.empty() || kept.back() == '\n') << "a row cut short";
        EXPECT_GT(kept.size() + 200'000, static_cast<std::size_t>(limit))
            << "more was lost than a block";
    }
}

}  // namespace
}  // namespace hydral::testing
