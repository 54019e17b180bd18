// The ways out: the normal end and the interruption, with its two lines on the standard output and
// exit status 0, whether Control-C comes as a key, as the signal during a long run, or as the
// headless key script running out.
#include "screen/interruption.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/interrupt.h"
#include "screen/line_editor.h"
#include "screen_test_support.h"

namespace hydral {
namespace {

using testing::ScreenFixture;

constexpr char kInterruptOutput[] = "Control-C pressed\nHydral terminating.";

TEST(Shutdown, ClosesTheDisplayBackToText) {
    ScreenFixture s;
    s.rows.writeText("Goodbye", 7, true);
    shutdownScreen(s.kit);
    EXPECT_TRUE(s.display.closed());
}

TEST(Interrupt, ReportsOnTheGivenStreamAfterClosingTheDisplay) {
    ScreenFixture s;
    std::ostringstream out;
    reportInterrupt(s.kit, out);
    EXPECT_EQ(out.str(), kInterruptOutput);  // no line end after the second line
    EXPECT_TRUE(s.display.closed());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's own handler ends the process. Each case runs in a child process whose standard
// output goes to a file the test reads afterwards.
class InterruptExit : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        path_ = ::testing::TempDir() + "hydral_interrupt_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // In the child: standard output to the file.
    void captureStandardOutput() const {
        if (std::freopen(path_.c_str(), "w", stdout) == nullptr) std::_Exit(3);
    }

    std::string path_;
};

TEST_F(InterruptExit, ControlCWhileTheEditorWaits) {
    EXPECT_EXIT(
        {
            captureStandardOutput();
            ScreenFixture s;
            s.rows.initTextScreen();  // the program's handler again, not the test's
            s.type("12<C-C>");
            s.rows.setTextCursor(2, 23);
            LineHistory history;
            LineBuffer buffer;
            buffer.fill(' ');
            LineBuffer save;
            std::int16_t length = 0;
            std::int16_t position = 1;
            editLine(s.rows, history, buffer, 76, length, position, save);
            std::_Exit(4);  // the edit must not return
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path_), kInterruptOutput);
}

TEST_F(InterruptExit, TheKeyScriptRunningOutAtAPause) {
    EXPECT_EXIT(
        {
            captureStandardOutput();
            ScreenFixture s;
            s.rows.initTextScreen();
            s.rows.pressAnyKey(25);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path_), kInterruptOutput);
}

TEST_F(InterruptExit, TheSignalDuringALongRun) {
    EXPECT_EXIT(
        {
            captureStandardOutput();
            ScreenFixture s;
            s.rows.initTextScreen();
            // The signal only sets the flag; the kit answers it at its next present, while the
            // run goes on drawing.
            std::raise(SIGINT);
            for (int k = 0; k < 1000; ++k) {
                s.rows.setTextCursor(1, 1 + k % 25);
                s.rows.writeText("running", 7, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path_), kInterruptOutput);
}

}  // namespace
}  // namespace hydral
