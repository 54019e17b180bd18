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

#include <filesystem>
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

}  // namespace
}  // namespace hydral::testing
