// The ways out: the normal end and the interruption, which reaches the top of the program as
// Interrupted, whether Control-C comes as a key, as the signal during a long run, or as the
// headless key script running out; there the display goes back to text mode and the two lines
// are written.
#include "screen/interruption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "platform/interrupt.h"
#include "screen_test_support.h"
#include "support/sigint_disposition.h"

namespace hydral {
namespace {

using testing::ScreenFixture;
using testing::sigintDisposition;

TEST(Shutdown, ClosesTheDisplayBackToText) {
    ScreenFixture s;
    s.rows.writeText("Goodbye", 7, true);
    shutdownScreen(s.kit);
    EXPECT_TRUE(s.display.closed());
}

// Each line ended, so the shell's prompt starts on a line of its own.
TEST(Interrupt, WritesTheTwoLinesOnceTheDisplayIsClosed) {
    ScreenFixture s;
    std::ostringstream out;
    onInterrupt(s.kit, out);
    EXPECT_EQ(out.str(), "Control-C pressed\nHydral terminating.\n");
    EXPECT_TRUE(s.display.closed());
}

// The text screen's handler only sets the flag (the test program goes on); the run goes on
// drawing until the kit's next present turns the flag into Interrupted. Once the text screen is
// gone, SIGINT does again what it did before.
TEST(Interrupt, TheSignalDuringALongRunEndsItAtTheNextPresent) {
    const auto before = sigintDisposition();
    {
        ScreenFixture s;
        std::raise(SIGINT);
        ASSERT_TRUE(interruptRequested());
        int drawn = 0;
        try {
            // A present comes at most 16 ms after the last: long before the loop is done.
            for (; drawn < 1000; ++drawn) {
                s.rows.setTextCursor(1, 1 + drawn % 25);
                s.rows.writeText("running", 7, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } catch (const Interrupted&) {
        }
        EXPECT_LT(drawn, 1000) << "the run was never interrupted";
        EXPECT_FALSE(interruptRequested()) << "answered";
    }
    EXPECT_EQ(sigintDisposition(), before);
}

}  // namespace
}  // namespace hydral
