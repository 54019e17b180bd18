// The terminal display on a pseudo-terminal: what the program writes arrives at the master side,
// and what the test writes there is what the user types.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/interrupt.h"

namespace hydral {
namespace {

class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
        takeInterruptRequest();  // none left over from another test
    }
    void TearDown() override {
        takeInterruptRequest();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    // Everything the program has written so far (waiting briefly for it to arrive).
    std::string drain() {
        std::string out;
        char buffer[8192];
        for (;;) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) return out;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    tcflag_t localFlags() const {
        termios settings{};
        ::tcgetattr(slave_, &settings);
        return settings.c_lflag;
    }

    int master_ = -1;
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
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_FALSE(localFlags() & (ECHO | ICANON | ISIG));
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

TEST_F(PseudoTerminal, AHangUpEndsAKeyWaitAsAnInterrupt) {
    std::string error;
    auto display = TerminalDisplay::openOn(slave_, slave_, error);
    ASSERT_NE(display, nullptr) << error;
    drain();
    ::close(master_);
    master_ = -1;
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
