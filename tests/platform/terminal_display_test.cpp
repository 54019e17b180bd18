// The terminal display on a pseudo-terminal: what the program writes arrives at the master side,
// and what the test writes there is what the user types.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/interrupt.h"
#include "support/pseudo_terminal.h"

namespace hydral {
namespace {

using ::testing::PrintToString;

Framebuffer textFrame(const char* text) {
    Framebuffer frame;
    frame.resize(640, 350, 16);
    std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{1});
    for (int k = 0; text[k] != '\0'; ++k)
        frame.cells[static_cast<std::size_t>(80 + k)] = {text[k], 15, 1};
    return frame;
}

// The display as a shell runs it: in a job (a process group of its own) in the foreground of the
// pseudo-terminal, which is its controlling terminal. A session leader stands in for the shell:
// it hands the terminal to the job or takes it back when the test asks, and ends with the job's
// exit status. The job draws "Hydral" (and, when asked, shows a listing on the normal screen),
// waits for a key and ends with status 0 when it is x.
class JobOnTerminal {
  public:
    enum Shows { kProgramScreen, kListing };

    JobOnTerminal(const std::string& terminal, int master, Shows shows = kProgramScreen) {
        int commands[2];
        int replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0) return;
        shell_ = ::fork();
        if (shell_ == 0) {
            ::close(master);
            ::close(commands[1]);
            ::close(replies[0]);
            runShell(terminal, commands[0], replies[1], shows);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
        if (shell_ < 0 || ::read(replies_, &job_, sizeof job_) != sizeof job_) job_ = -1;
    }
    ~JobOnTerminal() {
        if (job_ > 0 && !ended_) {
            ::kill(job_, SIGKILL);
            ::kill(shell_, SIGKILL);
        }
        ::close(commands_);
        ::close(replies_);
        if (shell_ > 0) ::waitpid(shell_, nullptr, 0);
    }
    JobOnTerminal(const JobOnTerminal&) = delete;
    JobOnTerminal& operator=(const JobOnTerminal&) = delete;

    bool started() const { return job_ > 0; }
    void signal(int number) const { ::kill(job_, number); }
    // The shell takes the terminal (as after `bg`) or hands it to the job (`fg`), sending nothing.
    bool toBackground() const { return ask('b'); }
    bool toForeground() const { return ask('f'); }

    // Waits until the kernel shows the job stopped; false when a minute passes first.
    bool awaitStopped() const {
        return awaitJob([this] { return state() == 'T'; });
    }
    // Whether the job sleeps in its key wait (poll, as the kernel shows it).
    bool waitsForAKey() const {
        if (state() != 'S') return false;
        std::ifstream calls("/proc/" + std::to_string(job_) + "/syscall");
        long number = -1;
        if (!(calls >> number)) return false;
#ifdef SYS_poll
        if (number == SYS_poll) return true;
#endif
        return number == SYS_ppoll;
    }
    bool awaitKeyWait() const {
        return awaitJob([this] { return waitsForAKey(); });
    }
    // The job's exit status, once it has ended.
    int finish() {
        ::close(commands_);
        commands_ = -1;
        int status = 0;
        if (::waitpid(shell_, &status, 0) != shell_) return -1;
        ended_ = true;
        shell_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    [[noreturn]] static void runShell(const std::string& terminal, int commands, int replies,
                                      Shows shows) {
        ::setsid();
        const int fd = ::open(terminal.c_str(), O_RDWR);  // the controlling terminal
        ::signal(SIGTTOU, SIG_IGN);                       // the shell may take it back
        int go[2];
        if (fd < 0 || ::pipe(go) != 0) ::_exit(120);
        const pid_t job = ::fork();
        if (job == 0) {
            ::close(commands);
            ::close(replies);
            ::close(go[1]);
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_DFL);
            char ready = 0;
            if (::read(go[0], &ready, 1) != 1) ::_exit(121);  // in the foreground now
            runJob(fd, shows);
        }
        ::setpgid(job, job);
        ::tcsetpgrp(fd, job);
        ::close(go[0]);
        if (::write(go[1], "g", 1) != 1 || ::write(replies, &job, sizeof job) != sizeof job)
            ::_exit(122);
        char command = 0;
        while (::read(commands, &command, 1) == 1) {
            ::tcsetpgrp(fd, command == 'f' ? job : ::getpgrp());
            if (::write(replies, "k", 1) != 1) break;
        }
        int status = 0;
        ::waitpid(job, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
    }

    [[noreturn]] static void runJob(int fd, Shows shows) {
        std::string error;
        auto display = TerminalDisplay::openOn(fd, fd, error);
        if (!display) ::_exit(2);
        display->present(textFrame("Hydral"));
        if (shows == kListing) display->showOnNormalScreen(" Model Variables\n");
        const KeyInput key = display->readKey(true);
        display->close();
        ::_exit(key == characterKey('x') ? 0 : 3);
    }

    bool ask(char command) const {
        char reply = 0;
        return ::write(commands_, &command, 1) == 1 && ::read(replies_, &reply, 1) == 1;
    }

    char state() const {
        std::ifstream stat("/proc/" + std::to_string(job_) + "/stat");
        std::string pid;
        std::string name;
        char state = '?';
        stat >> pid >> name >> state;
        return state;
    }

    template <typename Condition>
    static bool awaitJob(Condition reached) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!reached()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    pid_t shell_ = -1;
    pid_t job_ = -1;
    int commands_ = -1;
    int replies_ = -1;
    bool ended_ = false;
};

class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.opened());
        slave_ = ::open(pty_.name().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        takeInterruptRequest();  // none left over from another test
    }
    void TearDown() override {
        takeInterruptRequest();
        if (slave_ >= 0) ::close(slave_);
    }

    // Everything the display has written so far.
    std::string drain() {
        std::string out;
        EXPECT_TRUE(pty_.readEverythingWritten(out))
            << "the terminal's output did not come through";
        return out;
    }
    void type(const std::string& bytes) { ASSERT_TRUE(pty_.type(bytes)); }
    termios settings() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now;
    }
    tcflag_t localFlags() const { return settings().c_lflag; }
    // Reads until `expected` has come out after `from` in seen. False when the display's output
    // ends first (or nothing more comes for a minute: the test then fails, it does not hang).
    bool awaitOutput(std::string& seen, std::size_t from, const std::string& expected) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (seen.find(expected, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pty_.readInto(seen, 100);
        }
        return true;
    }
    // Reads what the job writes until it waits for a key with `expected` shown, then the rest of
    // what it wrote: nothing of it is still on its way when the test acts.
    void awaitJobKeyWait(const JobOnTerminal& job, std::string& seen, const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (seen.find(expected) == std::string::npos || !job.waitsForAKey()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "no key wait showing " << expected << ": " << ::testing::PrintToString(seen);
            pty_.readInto(seen, 10);
        }
        seen += drain();
    }
    // Reads until the program's screen is back: the alternate screen, and the whole screen drawn
    // after it (from the top-left cell on).
    void expectProgramScreenBack(std::string& seen, std::size_t from) const {
        ASSERT_TRUE(awaitOutput(seen, from, "\x1b[?1049h")) << ::testing::PrintToString(seen);
        const std::size_t entered = seen.find("\x1b[?1049h", from);
        ASSERT_TRUE(awaitOutput(seen, entered, "Hydral")) << "the whole screen drawn again";
        EXPECT_NE(seen.find("\x1b[2;1H", entered), std::string::npos);
    }

    testing::PseudoTerminalPair pty_;
    int slave_ = -1;
};

TEST_F(PseudoTerminal, RawModeAlternateScreenKeysAndRestore) {
    const tcflag_t before = localFlags();
    ASSERT_TRUE(before & ECHO);
    std::string error;
    const termios cooked = settings();
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    const termios raw = settings();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON));
    // Only the suspend key still makes a signal; Control-C and the quit key come as bytes.
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], cooked.c_cc[VSUSP]);
    EXPECT_NE(drain().find("\x1b[?1049h"), std::string::npos) << "the alternate screen";

    display->present(textFrame("Hydral"));
    const std::string first = drain();
    EXPECT_NE(first.find("\x1b[2;1H"), std::string::npos);
    EXPECT_NE(first.find("Hydral"), std::string::npos);
    display->present(textFrame("Hydrax"));
    EXPECT_EQ(drain(), "\x1b[2;6Hx") << "only the changed cell";

    type("\x1b[A7\r");
    EXPECT_EQ(display->readKey(true), extendedKey(scan::kUp));
    EXPECT_EQ(display->readKey(true), characterKey('7'));
    EXPECT_EQ(display->readKey(false), characterKey(charcode::kEnter));
    EXPECT_EQ(display->readKey(false).kind, InputKind::None);

    // A lone Esc is told from the start of a sequence by the pause after it.
    type("\x1b");
    EXPECT_EQ(display->readKey(true), characterKey(charcode::kEscape));

    // Control-C: the keys typed before it are dropped, and the interrupt is requested.
    type(
        "12\x03"
        "3");
    EXPECT_EQ(display->readKey(true).kind, InputKind::Interrupt);
    EXPECT_TRUE(takeInterruptRequest());

    display->close();
    EXPECT_NE(drain().find("\x1b[?1049l"), std::string::npos) << "the main screen again";
    EXPECT_EQ(localFlags(), before) << "the terminal's own settings are back";
    EXPECT_EQ(display->readKey(true).kind, InputKind::Interrupt) << "closed: nobody types";
    display->close();  // a second close does nothing
    EXPECT_EQ(drain(), "");
}

// Display mode 4's listing: on the normal screen until a key, which is read as any other and
// brings back the program's screen, drawn whole with what was presented meanwhile.
TEST_F(PseudoTerminal, TextOnTheNormalScreenStaysUntilTheNextKey) {
    std::string error;
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    display->present(textFrame("before"));
    drain();

    display->showOnNormalScreen(" Model Variables\n 1.0 2.0\n");
    const std::string shown = drain();
    EXPECT_EQ(shown.rfind("\x1b[?1049l"), shown.find("\x1b[?1049l")) << "left once";
    EXPECT_NE(shown.find("\x1b[?1049l Model Variables\r\n 1.0 2.0\r\n"), std::string::npos)
        << ::testing::PrintToString(shown);
    display->present(textFrame("Press any key"));
    EXPECT_EQ(drain(), "") << "the program's screen waits for the key";

    type("x");
    EXPECT_EQ(display->readKey(true), characterKey('x'));
    const std::string back = drain();
    EXPECT_EQ(back.rfind("\x1b[?1049h", 0), 0u) << ::testing::PrintToString(back);
    EXPECT_NE(back.find("Press any key"), std::string::npos);
    display->present(textFrame("Press any kez"));
    EXPECT_EQ(drain(), "\x1b[2;13Hz") << "and is the screen the writer knows again";
    display->close();
}

// Text only: a description of the picture stands over its rows while the picture's text there
// stays as it was, and the cursor, shown, waits after the lowest text. Without text only a
// description shows nothing.
TEST_F(PseudoTerminal, TextOnlyDescriptionStandsUntilItsRowsChange) {
    std::string error;
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    const Framebuffer frame = textFrame("Hydral");
    display->describe(frame, 18, {" The chart in words", " second"});
    display->present(frame);
    EXPECT_EQ(drain().find("chart in words"), std::string::npos) << "only in text only";

    display->setTextOnly(true);
    display->describe(frame, 18, {" The chart in words", " second"});
    display->present(frame);
    const std::string described = drain();
    EXPECT_NE(described.find("\x1b[18;1H"), std::string::npos) << PrintToString(described);
    EXPECT_NE(described.find(" The chart in words"), std::string::npos);
    EXPECT_EQ(described.substr(described.size() - 13), "\x1b[19;8H\x1b[?25h")
        << "the cursor after the lowest text, shown";
    display->present(frame);
    EXPECT_EQ(drain(), "\x1b[?25h") << "the same picture: nothing to draw, the cursor stays";

    Framebuffer changed = frame;
    changed.cells[17 * 80] = {'R', 15, 1};  // the report takes row 18
    display->present(changed);
    const std::string after = drain();
    EXPECT_EQ(after.find("second"), std::string::npos);
    EXPECT_NE(after.find("\x1b[18;1HR"), std::string::npos) << PrintToString(after);
    display->present(frame);  // the rows as they were: the description has gone for good
    EXPECT_EQ(drain().find("chart in words"), std::string::npos);
    display->close();
}

// A stop (Ctrl+Z, or SIGTSTP from outside) gives the terminal back as it was, off the alternate
// screen with the cursor shown, before the process stops; the continue takes raw mode again and
// draws the whole screen, and the program reads its keys on.
TEST_F(PseudoTerminal, AStopGivesTheTerminalBackAndTheContinueDrawsTheWholeScreen) {
    const tcflag_t before = localFlags();
    JobOnTerminal job(pty_.name(), pty_.master());
    ASSERT_TRUE(job.started());
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(awaitJobKeyWait(job, seen, "Hydral"));

    job.signal(SIGTSTP);
    ASSERT_TRUE(job.awaitStopped());
    EXPECT_EQ(localFlags(), before) << "the terminal's own settings while stopped";
    std::size_t from = seen.size();
    seen += drain();
    const std::string atStop = seen.substr(from);
    EXPECT_NE(atStop.find("\x1b[?25h\x1b[?1049l"), std::string::npos)
        << "the cursor and the normal screen: " << ::testing::PrintToString(atStop);

    from = seen.size();
    job.signal(SIGCONT);
    expectProgramScreenBack(seen, from);
    EXPECT_FALSE(localFlags() & (ECHO | ICANON)) << "raw again";

    type("x");
    EXPECT_EQ(job.finish(), 0) << "the key typed after the continue was read";
    EXPECT_EQ(localFlags(), before);
}

// Stopped with Ctrl+Z, then continued in the background (`bg`): the terminal stays the shell's,
// untouched and unread, until the job is in the foreground again (`fg` sends no signal to a
// running job); then the program takes it and draws the whole screen.
TEST_F(PseudoTerminal, AJobContinuedInTheBackgroundLeavesTheTerminalUntilItIsInTheForeground) {
    const tcflag_t before = localFlags();
    JobOnTerminal job(pty_.name(), pty_.master());
    ASSERT_TRUE(job.started());
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(awaitJobKeyWait(job, seen, "Hydral"));
    type("\x1a");  // Ctrl+Z: the terminal stops its foreground job
    ASSERT_TRUE(job.awaitStopped());
    drain();

    ASSERT_TRUE(job.toBackground());
    job.signal(SIGCONT);
    ASSERT_TRUE(job.awaitKeyWait());
    EXPECT_EQ(localFlags(), before);
    EXPECT_EQ(drain(), "") << "nothing drawn on the shell's screen";

    seen.clear();
    ASSERT_TRUE(job.toForeground());
    expectProgramScreenBack(seen, 0);
    EXPECT_FALSE(localFlags() & (ECHO | ICANON)) << "raw again";
    type("x");
    EXPECT_EQ(job.finish(), 0);
    EXPECT_EQ(localFlags(), before);
}

// The listing stands on the normal screen: a stop and a continue leave it there (the stop only
// gives back the settings, the continue takes raw mode again), and the next key brings the
// program's screen back.
TEST_F(PseudoTerminal, AStopWhileTheListingStandsLeavesTheNormalScreenAsItIs) {
    const tcflag_t before = localFlags();
    JobOnTerminal job(pty_.name(), pty_.master(), JobOnTerminal::kListing);
    ASSERT_TRUE(job.started());
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(awaitJobKeyWait(job, seen, "Model Variables\r\n"));

    job.signal(SIGTSTP);
    ASSERT_TRUE(job.awaitStopped());
    EXPECT_EQ(localFlags(), before);
    job.signal(SIGCONT);
    ASSERT_TRUE(job.awaitKeyWait());
    EXPECT_FALSE(localFlags() & (ECHO | ICANON)) << "raw again";
    EXPECT_EQ(drain(), "") << "the listing is left as it stands";

    seen.clear();
    type("x");
    expectProgramScreenBack(seen, 0);
    EXPECT_EQ(job.finish(), 0);
}

TEST_F(PseudoTerminal, AHangUpEndsAKeyWaitAsAnInterrupt) {
    std::string error;
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    drain();
    pty_.closeMaster();
    EXPECT_EQ(display->readKey(true).kind, InputKind::Interrupt);
    display->close();
}

// Only a display that draws on standard output's own terminal offers its normal screen for what
// the program writes there; one on another terminal offers nothing.
TEST_F(PseudoTerminal, OffersItsNormalScreenOnlyWhenItDrawsOnStandardOutput) {
    std::string error;
    auto elsewhere = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(elsewhere, nullptr) << error;
    EXPECT_EQ(elsewhere->standardOutputScreen(), nullptr);
    elsewhere->close();

    // Standard output is the terminal for a moment; nothing of the test's may be written then.
    std::fflush(stdout);
    const int savedOutput = ::dup(STDOUT_FILENO);
    ASSERT_GE(savedOutput, 0);
    ASSERT_EQ(::dup2(slave_, STDOUT_FILENO), STDOUT_FILENO);
    bool offered = false;
    if (auto onOutput = TerminalDisplay::openOn(slave_, STDOUT_FILENO, error)) {
        offered = onOutput->standardOutputScreen() != nullptr;
        onOutput->close();
    }
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedOutput);
    EXPECT_TRUE(offered) << error;
}

TEST(TerminalDisplay, OpeningOnSomethingThatIsNoTerminalFails) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::string error;
    EXPECT_EQ(TerminalDisplay::openOn(pipeFds[0], pipeFds[1], error), nullptr);
    EXPECT_NE(error.find("terminal"), std::string::npos) << error;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace hydral
