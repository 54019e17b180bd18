// The interrupt request and who listens for it: SIGINT only sets the flag while a listener
// listens, a second one unanswered ends the process the default way, and nothing of it outlives
// the last listener.
#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/sigint_disposition.h"

namespace hydral {
namespace {

using testing::sigintDisposition;

// Two listeners at once (two sessions side by side): the signal stays a request until both have
// stopped; then SIGINT does what it did before, and a request nobody took is dropped, so the next
// session starts as the first did.
TEST(InterruptListener, TheSignalIsARequestUntilTheLastListenerStops) {
    const auto before = sigintDisposition();
    InterruptListener first;
    first.listen();
    {
        InterruptListener second;
        second.listen();
        second.listen();  // once is enough
        std::raise(SIGINT);
        EXPECT_TRUE(takeInterruptRequest());
        EXPECT_FALSE(takeInterruptRequest()) << "taken once";
    }
    std::raise(SIGINT);
    EXPECT_TRUE(interruptRequested()) << "the first still listens";
    first.stop();
    EXPECT_FALSE(interruptRequested());
    EXPECT_EQ(sigintDisposition(), before);
}

TEST(InterruptListenerDeathTest, ASecondSignalUnansweredEndsTheProcessTheDefaultWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InterruptListener listener;
            listener.listen();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace hydral
