#pragma once
// A saved session: the keys kept from the sessions before, replayed ahead of everything else, and
// every key the program reads after them added to the same text in the key-script syntax. The
// program is deterministic, so the keys are the patient and the whole session: replayed, they
// bring it back to where it stopped.
//
// Rules of the kept text:
// - It is written out at every key wait, so a crash or a lost connection loses at most the key
//   read last (the line being typed keeps every key before it).
// - An interrupt is not recorded: the next session goes on from the key before it.
// - Stop is not recorded either: the kept text loses the whole line that chose it (with a line of
//   type-ahead, the answers before the Stop on it too), so the next session resumes at the
//   question where Stop was chosen.
// - A kept key does not fit when it cannot have been recorded: an interrupt (<C-C>), or any key
//   still unread when the program has reached Stop. The replay ends before the first such key,
//   the user goes on from there, and the kept text is left as it is: nothing is added or cut.
//
// Over the key stream only: what it writes goes to a TextStore (a file, a page's storage).
#include <cstddef>
#include <optional>
#include <string>

#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/text_store.h"

namespace hydral {

class SessionRecording {
  public:
    // kept: the kept text, a key script (empty for a new session); it is read key by key as the
    // replay goes, so a long session takes little more memory than its text.
    // store: where the kept text is, to be added to; null records nothing (the replay only).
    SessionRecording(std::string kept, TextStore* store);
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    // --- the replay ---------------------------------------------------------------------
    bool replaying() const { return replayed_ < replayEnd_; }
    // The next kept key. Only while replaying.
    KeyInput nextReplayed();

    // --- what the program reads after the replay ----------------------------------------------
    // A key the program read (from a key script or the keyboard); never an interrupt.
    void keyRead(const KeyInput& key);
    // The line editor starts a line: where the line that may choose Stop begins.
    void lineStarts();
    // The program waits for a key: everything read so far is written out.
    void keyWait();
    // The program has reached Stop: the text loses the line that chose it.
    void stopped();

    // The first kept key that did not fit, or null.
    const ScriptKey* misfit() const { return misfit_ ? &*misfit_ : nullptr; }
    // Whether the store refused a write; nothing more is recorded after that.
    bool failed() const { return failed_; }
    // Whether keys read now are added to the kept text.
    bool recording() const { return store_ != nullptr && !failed_; }

  private:
    void findMisfit();
    std::size_t endOfRead() const;
    void write();

    std::string kept_;  // let go once the replay is over
    std::size_t keptSize_ = 0;
    KeyScriptReader replay_;
    std::size_t replayEnd_ = 0;  // the number of kept keys before the first that does not fit
    std::size_t replayed_ = 0;
    std::size_t replayedEnd_ = 0;  // where the text of the keys replayed so far ends
    std::optional<ScriptKey> misfit_;
    TextStore* store_ = nullptr;
    std::size_t written_ = 0;  // bytes added to the kept text so far
    std::string pending_;      // keys read since the last key wait
    std::size_t lineStart_ = 0;
    bool failed_ = false;
};

}  // namespace hydral
