// Saved sessions (--session) and results tables (--results), driven from the outside as a user
// would drive them: headless, with key scripts, comparing screen logs, results tables and the
// session files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

// The title pages, the usage notes, g and mg, the normal rhythm, the settling run's pause and
// report: the option menu.
const std::string kToTheMenu = "  1\n1\n1\n   ";
// Two fluids ordered over 4 hours and a day's run; a store; a day's run; heart failure (factor 4
// at 2) and a run to the death; the death menu's backtrack and a day's run from the stored state;
// the option menu again.
const std::string kFluidsStoreDeathBacktrack = kToTheMenu +
                                               "1\n2\n1\n1\n1 5\n1000\n1000\n4\n2\n   "
                                               "1\n3\n1\n2\n   "
                                               "1\n1\n4\n2\n2\n   "
                                               "1\n2\n   ";
const std::string kStop = "6\n";

struct Outcome {
    ProgramResult result;
    std::string log;
    std::string results;
};

// The program, headless, with the options given and its screen log and results table kept.
Outcome run(const Scratch& scratch, const std::string& name, std::vector<std::string> options) {
    const std::string log = scratch.path(name + ".log");
    const std::string results = scratch.path(name + ".csv");
    std::vector<std::string> args = {"--display", "headless",  "--screen-log",
                                     log,         "--results", results};
    args.insert(args.end(), options.begin(), options.end());
    Outcome r;
    r.result = runProgram(hydralPath(), args, scratch.dir);
    r.log = readFile(log);
    r.results = readFile(results);
    return r;
}

std::vector<std::string> waitsOf(const std::string& log) {
    std::vector<std::string> waits;
    std::size_t at = 0;
    while ((at = log.find("--- wait ", at)) != std::string::npos) {
        const std::size_t next = log.find("--- wait ", at + 1);
        waits.push_back(log.substr(at, next - at));
        at = next == std::string::npos ? log.size() : next;
    }
    return waits;
}

std::vector<std::string> statusesOf(const std::string& csv) {
    std::vector<std::string> statuses;
    std::size_t at = csv.find('\n');
    while (at != std::string::npos && at + 1 < csv.size()) {
        std::size_t field = at + 1;
        for (int comma = 0; comma < 3; ++comma) field = csv.find(',', field) + 1;
        statuses.push_back(csv.substr(field, csv.find(',', field) - field));
        at = csv.find('\n', at + 1);
    }
    return statuses;
}

// Recorded, then replayed from the session file alone: every screen at every key wait and every
// row of the results table (V1..V120 to the last bit) are the same, and the file holds the keys
// as they were typed.
TEST(SavedSession, AReplayReachesTheSameScreensAndModelStates) {
    Scratch scratch("session-replay");
    const std::string keys = scratch.file("typed.keys", kFluidsStoreDeathBacktrack);
    const std::string session = scratch.path("saved.keys");
    const Outcome recorded = run(scratch, "recorded", {"--keys", keys, "--session", session});
    EXPECT_EQ(readFile(session), kFluidsStoreDeathBacktrack);
    const Outcome replayed = run(scratch, "replayed", {"--session", session});

    // The session has what it is meant to show: a fluid, a death and a backtrack.
    EXPECT_NE(recorded.log.find("Designated fluid has now all been infused"), std::string::npos);
    EXPECT_NE(recorded.log.find("Your patient has died"), std::string::npos);
    const std::vector<std::string> statuses = statusesOf(recorded.results);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "2"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "3"), statuses.end());

    EXPECT_EQ(replayed.result.status, 0) << replayed.result.err;
    EXPECT_EQ(replayed.result.err, "");
    EXPECT_EQ(replayed.log, recorded.log);
    EXPECT_EQ(replayed.results, recorded.results);
    EXPECT_EQ(readFile(session), kFluidsStoreDeathBacktrack) << "a replay adds nothing";
}

// --keys a --session s, then --keys b --session s: where one run of a's keys and b's would end,
// with both in s. The first run ends in the middle of a line, which the second finishes.
TEST(SavedSession, TwoSittingsEndWhereOneWould) {
    Scratch scratch("session-two");
    const std::string all = kFluidsStoreDeathBacktrack;
    const std::size_t split = all.find("1 5") + 2;
    const std::string first = scratch.file("first.keys", all.substr(0, split));
    const std::string second = scratch.file("second.keys", all.substr(split));
    const std::string both = scratch.file("both.keys", all);
    const std::string session = scratch.path("saved.keys");

    run(scratch, "monday", {"--keys", first, "--session", session});
    const Outcome tuesday = run(scratch, "tuesday", {"--keys", second, "--session", session});
    const Outcome once = run(scratch, "once", {"--keys", both});
    EXPECT_EQ(tuesday.log, once.log);
    EXPECT_EQ(tuesday.results, once.results);
    EXPECT_EQ(readFile(session), all);
}

// Stop is not kept: the next session resumes at the option menu where Stop was typed, with every
// screen before it as it was.
TEST(SavedSession, ASessionEndedByStopResumesAtTheOptionMenu) {
    Scratch scratch("session-stop");
    const std::string keys = scratch.file("typed.keys", kFluidsStoreDeathBacktrack + kStop);
    const std::string session = scratch.path("saved.keys");
    const Outcome stopped = run(scratch, "stopped", {"--keys", keys, "--session", session});
    EXPECT_EQ(stopped.result.out, "") << "the session did not reach Stop";
    EXPECT_EQ(readFile(session), kFluidsStoreDeathBacktrack);

    const Outcome resumed = run(scratch, "resumed", {"--session", session});
    std::vector<std::string> before = waitsOf(stopped.log);
    before.pop_back();  // the menu with the 6 typed
    EXPECT_EQ(waitsOf(resumed.log), before);
    EXPECT_NE(before.back().find(" Do you want to  1.Change, 2.Continue"), std::string::npos);
}

// A kept key that cannot have been recorded ends the replay there, in one line with its line and
// column; the user goes on from that point and the file stays as it was.
TEST(SavedSession, AFileThatDoesNotFitStopsAtItsFirstMisfitAndIsLeftAlone) {
    struct Case {
        const char* name;
        std::string kept;
        std::string typedAfter;  // --keys, read after the replay
        std::string sameAs;      // one run of these keys reaches the same screens
        const char* where;
    };
    const Case cases[] = {
        {"an interrupt", kToTheMenu + "2\n   1<C-C>2\n", "1\n", kToTheMenu + "2\n   11\n",
         "line 5, column 5: a session never holds an interrupt"},
        {"keys after Stop", kToTheMenu + kStop + "2\n", "", kToTheMenu + kStop,
         "line 5, column 1: the session had reached Stop before this key"},
        // Interrupted at a title page, the program would end by the signal; the misfit still
        // says in its status that the session was not kept.
        {"an interrupt at a title page", "<C-C>", "", "",
         "line 1, column 1: a session never holds an interrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch("session-misfit");
        const std::string session = scratch.file("saved.keys", c.kept);
        const std::string typed = scratch.file("typed.keys", c.typedAfter);
        const std::string same = scratch.file("same.keys", c.sameAs);
        const Outcome replayed = run(scratch, "replayed", {"--session", session, "--keys", typed});
        const Outcome once = run(scratch, "once", {"--keys", same});
        EXPECT_EQ(replayed.result.status, 1);
        EXPECT_EQ(replayed.result.err, "session file '" + session + "' does not replay from " +
                                           c.where +
                                           "; the file is left as it is and nothing more is "
                                           "kept in it\n");
        EXPECT_EQ(replayed.log, once.log);
        EXPECT_EQ(readFile(session), c.kept);
    }
}

// A session file with bad key names gives the message of --keys and is not touched; a session or
// results file that cannot be written stops the start: one line, status 2, nothing run.
TEST(SavedSession, FilesThatCannotBeUsedStopTheStart) {
    Scratch scratch("session-bad");
    const std::string bad = scratch.file("bad.keys", "  1\n<Nope>\n");
    fs::create_directories(scratch.dir / "folder");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {"bad key name",
         {"--session", bad},
         "key script '" + bad +
             "', line 2, column 1: unknown key name <Nope> (write << for a "
             "literal <)\n"},
        {"session in no folder",
         {"--session", scratch.path("none/saved.keys")},
         "cannot write session file '" + scratch.path("none/saved.keys") +
             "': No such file or directory\n"},
        {"session is a folder",
         {"--session", scratch.path("folder")},
         "cannot write session file '" + scratch.path("folder") + "': Is a directory\n"},
        {"results in no folder",
         {"--results", scratch.path("none/r.csv")},
         "cannot write results file '" + scratch.path("none/r.csv") +
             "': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = scratch.path("screen.log");
        std::vector<std::string> args = {"--display", "headless", "--screen-log", log};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult r = runProgram(hydralPath(), args, scratch.dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(log)) << "something ran";
    }
    EXPECT_EQ(readFile(bad), "  1\n<Nope>\n");
}

// A disk that fills up during the session is said once for each file; the session goes on to its
// end as it would have, and the exit status says something was lost.
TEST(SavedSession, AFullDiskIsSaidOnceAndTheSessionGoesOn) {
    Scratch scratch("session-full");
    const std::string keys = scratch.file("typed.keys", kFluidsStoreDeathBacktrack + kStop);
    const ProgramResult full =
        runProgram(hydralPath(),
                   {"--display", "headless", "--keys", keys, "--screen-log",
                    scratch.path("full.log"), "--session", "/dev/full", "--results", "/dev/full"},
                   scratch.dir);
    const ProgramResult normal = runProgram(
        hydralPath(),
        {"--display", "headless", "--keys", keys, "--screen-log", scratch.path("normal.log")},
        scratch.dir);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "") << "the session did not reach Stop";
    const std::string tail =
        "': No space left on device (the session goes on; nothing more is kept in it)\n";
    EXPECT_EQ(full.err, "cannot write results file '/dev/full" + tail +
                            "cannot write session file '/dev/full" + tail);
    EXPECT_EQ(readFile(scratch.path("full.log")), readFile(scratch.path("normal.log")));
}

// Killed while a run draws, the session file has every key but the Enter that started the run:
// at most the last line is lost.
TEST(SavedSession, AKilledSessionLosesAtMostTheLastLine) {
    Scratch scratch("session-kill");
    // A run paced at 24 seconds a day, killed once it has drawn two hours.
    const std::string typed = kToTheMenu + "2\n";
    const std::string session = scratch.path("saved.keys");
    RunningSession running(scratch, typed, session, scratch.path("results.csv"));
    ASSERT_TRUE(running.awaitRow("\n1,8,0,"));
    ASSERT_TRUE(running.kill()) << "the run ended before it was killed";

    const std::string kept = readFile(session);
    EXPECT_EQ(typed.substr(0, kept.size()), kept);
    const std::size_t lastLine = typed.rfind('\n', typed.size() - 2) + 1;
    EXPECT_GE(kept.size(), lastLine) << kept;
}

// The results table has the batch CSV's rows for the same run: the normal subject settled and a
// day's hourly run, with and without the diurnal rhythm, and a preset patient's history.
TEST(Results, RowsEqualTheBatchCsvOfTheSameRun) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> batch;
        std::size_t
            firstRow;  // the results table's row equal to the batch's first (0 after the header)
        std::size_t rows;
    };
    const Case cases[] = {
        {"normal rhythm", kToTheMenu + "2\n   ", {}, 0, 25},
        {"no rhythm", "  1\n1\n2\n   2\n   ", {"--steady"}, 0, 25},
        {"preset 1", kToTheMenu + "1\n5\n1\n", {"--preset", "1", "--hours", "1"}, 1, 1},
        {"preset 4", kToTheMenu + "1\n5\n4\n", {"--preset", "4", "--hours", "1"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch("results");
        const Outcome session = run(scratch, "session", {"--keys", scratch.file("k.keys", c.keys)});
        std::vector<std::string> batch = {"--batch", "--csv", "-"};
        batch.insert(batch.end(), c.batch.begin(), c.batch.end());
        const ProgramResult csv = runProgram(hydralPath(), batch, scratch.dir);
        ASSERT_EQ(csv.status, 0) << csv.err;
        auto lines = [](const std::string& text) {
            std::vector<std::string> all;
            std::size_t at = 0;
            while (at < text.size()) {
                const std::size_t end = text.find('\n', at);
                all.push_back(text.substr(at, end - at));
                at = end + 1;
            }
            return all;
        };
        const std::vector<std::string> results = lines(session.results);
        const std::vector<std::string> expected = lines(csv.out);
        ASSERT_GE(results.size(), c.firstRow + c.rows);
        EXPECT_EQ(results[0], expected[0]) << "the header";
        EXPECT_EQ(std::vector<std::string>(results.begin() + 1 + c.firstRow,
                                           results.begin() + 1 + c.firstRow + c.rows),
                  std::vector<std::string>(expected.begin() + 1, expected.begin() + 1 + c.rows));
    }
}

}  // namespace
}  // namespace hydral::testing
