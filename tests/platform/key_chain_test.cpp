#include "platform/key_chain.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

#include "support/memory_store.h"

namespace hydral {
namespace {

// A keyboard that types the given keys, one per look, then nothing (or the interrupt, waited on).
class Keyboard final : public Display {
  public:
    explicit Keyboard(std::deque<KeyInput> keys) : keys_(std::move(keys)) {}
    void present(const Framebuffer&) override {}
    KeyInput readKey(bool wait) override {
        if (keys_.empty()) return wait ? interruptInput() : noInput();
        const KeyInput key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void close() noexcept override {}
    void type(const KeyInput& key) { keys_.push_back(key); }

  private:
    std::deque<KeyInput> keys_;
};

std::string charactersOf(const std::deque<KeyInput>& inputs) {
    std::string text;
    for (const KeyInput& input : inputs)
        text += input.kind == InputKind::Interrupt ? '!' : static_cast<char>(input.key.charCode);
    return text;
}

// The order of the sources: the replay, the script, what was typed ahead, the keyboard. The
// recording takes every key after the replay, and no interrupt, whichever source gave it.
TEST(KeyChain, TakesEachSourceInTurnAndRecordsEverythingAfterTheReplay) {
    Keyboard keyboard({characterKey('a')});
    KeyChain keys(keyboard);
    testing::MemoryStore kept;
    kept.text = "r";
    SessionRecording recording(kept.text, &kept);
    keys.setSessionRecording(&recording);
    keys.setScript({characterKey('s'), interruptInput()});

    EXPECT_EQ(keys.keepTypedAhead(), InputKind::Key) << "'a' is typed while the screen is held";
    keyboard.type(characterKey('k'));
    keyboard.type(interruptInput());
    EXPECT_TRUE(keys.replaying());
    std::deque<KeyInput> taken;
    for (int i = 0; i < 6; ++i) {
        keys.keyWait();
        taken.push_back(keys.next(true));
    }
    EXPECT_FALSE(keys.replaying());
    EXPECT_EQ(charactersOf(taken), "rs!ak!");
    keys.keyWait();
    EXPECT_EQ(kept.text, "rsak");
}

// Holding the screen keeps keys, not the interrupt: that goes back to the kit to answer.
TEST(KeyChain, KeepingTypeAheadHandsBackTheInterruptAndNothingTyped) {
    Keyboard keyboard({interruptInput()});
    KeyChain keys(keyboard);
    EXPECT_EQ(keys.keepTypedAhead(), InputKind::Interrupt);
    EXPECT_EQ(keys.keepTypedAhead(), InputKind::None);
    EXPECT_EQ(keys.next(false).kind, InputKind::None) << "neither was kept";
}

}  // namespace
}  // namespace hydral
