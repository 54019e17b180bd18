// The terminal display on a pseudo-terminal: what the program writes arrives at the master side,
// and what the test writes there is what the user types.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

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
    tcflag_t localFlags() const {
        termios settings{};
        ::tcgetattr(slave_, &settings);
        return settings.c_lflag;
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
