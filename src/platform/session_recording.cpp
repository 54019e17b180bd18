#include "platform/session_recording.h"

#include <utility>

namespace hydral {

SessionRecording::SessionRecording(std::string kept, TextStore* store)
    : kept_(std::move(kept)), keptSize_(kept_.size()), replay_(kept_), store_(store) {
    findMisfit();
    if (misfit_) store_ = nullptr;
    if (!replaying()) kept_ = std::string();
}

// The kept keys replay up to the first interrupt, which no session records. A text that is no
// key script (never, once it has been read as one) replays up to where it goes wrong.
void SessionRecording::findMisfit() {
    KeyScriptReader scan(kept_);
    ScriptKey key;
    KeyScriptError error;
    while (scan.next(key, error)) {
        if (key.input.kind == InputKind::Interrupt) {
            misfit_ = key;
            return;
        }
        ++replayEnd_;
    }
}

KeyInput SessionRecording::nextReplayed() {
    ScriptKey key;
    KeyScriptError error;
    replay_.next(key, error);
    ++replayed_;
    replayedEnd_ = key.end;
    const KeyInput input = key.input;
    if (!replaying()) {
        replay_ = KeyScriptReader({});
        kept_ = std::string();
    }
    return input;
}

void SessionRecording::keyRead(const KeyInput& key) {
    if (recording() && key.kind == InputKind::Key) pending_ += keyScriptText(key);
}

// Where the text of the keys read so far ends: in the kept text while the replay runs, then after
// what has been added to it.
std::size_t SessionRecording::endOfRead() const {
    if (replaying()) return replayedEnd_;
    return keptSize_ + written_ + pending_.size();
}

void SessionRecording::lineStarts() {
    lineStart_ = endOfRead();
}

void SessionRecording::keyWait() {
    write();
}

void SessionRecording::write() {
    if (!recording() || pending_.empty()) return;
    if (store_->append(pending_)) {
        written_ += pending_.size();
    } else {
        failed_ = true;
    }
    pending_.clear();
}

void SessionRecording::stopped() {
    if (replaying()) {
        // The key the replay would have given next was still unread at Stop.
        ScriptKey next;
        KeyScriptError error;
        if (replay_.next(next, error)) misfit_ = next;
        store_ = nullptr;
        return;
    }
    write();
    if (recording() && !store_->truncate(lineStart_)) failed_ = true;
}

}  // namespace hydral
