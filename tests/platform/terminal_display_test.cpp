// The terminal display on a pseudo-terminal: what the program writes arrives at the master side,
// and what the test writes there is what the user types.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/interrupt.h"
#include "support/pseudo_terminal.h"

namespace hydral {
namespace {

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

    testing::PseudoTerminalPair pty_;
    int slave_ = -1;
};

Framebuffer textFrame(const char* text) {
    Framebuffer frame;
    frame.resize(640, 350, 16);
    std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{1});
    for (int k = 0; text[k] != '\0'; ++k)
        frame.cells[static_cast<std::size_t>(80 + k)] = {text[k], 15, 1};
    return frame;
}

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

// A child the test gave up on is not left behind.
struct ChildReaper {
    pid_t pid;
    ~ChildReaper() {
        if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A stop (Ctrl+Z, or SIGTSTP from outside) gives the terminal back as it was, off the alternate
// screen with the cursor shown, before the process stops; the continue takes raw mode again and
// draws the whole screen. The display runs in a child in a process group of its own, as a shell
// starts a job, so that the stop really stops it.
TEST_F(PseudoTerminal, AStopGivesTheTerminalBackAndTheContinueDrawsTheWholeScreen) {
    const tcflag_t before = localFlags();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);
        ::close(pty_.master());  // so the terminal hangs up when the test ends, whatever happened
        std::string error;
        auto display = TerminalDisplay::openOn(slave_, slave_, error);
        if (!display) ::_exit(2);
        display->present(textFrame("Hydral"));
        const KeyInput key = display->readKey(true);
        display->close();
        ::_exit(key == characterKey('x') ? 0 : 3);
    }
    const ChildReaper reaper{child};
    std::string seen;
    ASSERT_TRUE(awaitOutput(seen, 0, "Hydral")) << ::testing::PrintToString(seen);

    ::kill(child, SIGTSTP);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(localFlags(), before) << "the terminal's own settings while stopped";
    std::size_t from = seen.size();
    seen += drain();
    const std::string atStop = seen.substr(from);
    EXPECT_NE(atStop.find("\x1b[?25h\x1b[?1049l"), std::string::npos)
        << "the cursor and the normal screen: " << ::testing::PrintToString(atStop);

    from = seen.size();
    ::kill(child, SIGCONT);
    ASSERT_TRUE(awaitOutput(seen, from, "\x1b[?1049h")) << ::testing::PrintToString(seen);
    const std::size_t entered = seen.find("\x1b[?1049h", from);
    ASSERT_TRUE(awaitOutput(seen, entered, "Hydral")) << "the whole screen drawn again";
    EXPECT_FALSE(localFlags() & (ECHO | ICANON)) << "raw again";
    EXPECT_NE(seen.find("\x1b[2;1H", entered), std::string::npos);

    type("x");
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the key typed after the continue was read";
    EXPECT_EQ(localFlags(), before);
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
