/*
 * Kept keys are handed out by index until the replay end; later keys gather as text in a buffer
 * that each key wait appends to the store. Byte offsets into the whole text, kept part included,
 * mark where the current line began, so reaching Stop can cut it off.
 */
#include "platform/session_recording.h"

#include <algorithm>
#include <utility>

namespace hydral {

SessionRecording::SessionRecording(std::vector<ScriptKey> kept, std::size_t keptSize,
                                   TextStore* store)
    : kept_(std::move(kept)), keptSize_(keptSize), store_(store) {
    const auto interrupt = std::find_if(kept_.begin(), kept_.end(), [](const ScriptKey& key) {
        return key.input.kind == InputKind::Interrupt;
    });
    replayEnd_ = static_cast<std::size_t>(interrupt - kept_.begin());
    // With an interrupt at index 3 of 5 keys, both indexes are 3: three keys replay, then
    // recording stays off.
    misfit_ = interrupt == kept_.end() ? kept_.size() : replayEnd_;
    if (misfit_ < kept_.size()) store_ = nullptr;
}

KeyInput SessionRecording::nextReplayed() {
    return kept_[next_++].input;
}

void SessionRecording::keyRead(const KeyInput& key) {
    if (recording() && key.kind == InputKind::Key) pending_ += keyScriptText(key);
}

// Where the text of the keys read so far ends: in the kept text while the replay runs, then after
// what has been added to it.
std::size_t SessionRecording::endOfRead() const {
    if (replaying()) return next_ == 0 ? 0 : kept_[next_ - 1].end;
    // Unwritten bytes count too: 40 kept, 10 written and 3 pending give 53.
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
        misfit_ = std::min(misfit_, next_);
        store_ = nullptr;
        return;
    }
    // The line start may lie beyond what is stored, so pending text must be appended before the
    // cut.
    write();
    if (recording() && !store_->truncate(lineStart_)) failed_ = true;
}

const ScriptKey* SessionRecording::misfit() const {
    return misfit_ < kept_.size() ? &kept_[misfit_] : nullptr;
}

}  // namespace hydral
