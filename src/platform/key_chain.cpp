/*
 * Drains two queues in order and falls back to the display, so a read can block only when both
 * queues are empty. Each key or interrupt from these live sources passes through the recording, if
 * one is set, on its way out.
 */
#include "platform/key_chain.h"

#include <utility>

namespace hydral {

void KeyChain::setScript(std::deque<KeyInput> script) {
    script_ = std::move(script);
}

void KeyChain::setSessionRecording(SessionRecording* recording) {
    session_ = recording;
}

KeyInput KeyChain::next(bool wait) {
    // Returning here skips keyRead below, so a replayed key is not recorded twice.
    if (replaying()) return session_->nextReplayed();
    KeyInput input;
    if (!script_.empty()) {
        input = script_.front();
        script_.pop_front();
    } else if (!typedAhead_.empty()) {
        input = typedAhead_.front();
        typedAhead_.pop_front();
    } else {
        input = display_.readKey(wait);
    }
    if (session_ != nullptr) session_->keyRead(input);
    return input;
}

void KeyChain::keyWait() {
    if (session_ != nullptr) session_->keyWait();
}

void KeyChain::lineStarts() {
    if (session_ != nullptr) session_->lineStarts();
}

bool KeyChain::replaying() const {
    return session_ != nullptr && session_->replaying();
}

InputKind KeyChain::keepTypedAhead() {
    const KeyInput input = display_.readKey(false);
    // An interrupt is not queued, so the caller must act on the returned kind.
    if (input.kind == InputKind::Key) typedAhead_.push_back(input);
    return input.kind;
}

}  // namespace hydral
