#pragma once
// Where the program's keys come from: one chain, built by the app and handed to the kit. A key is
// taken from the first source in the chain that has one:
//
//   1. the replay: a saved session's kept keys. They are replayed at full speed and unseen (the
//      kit shows nothing until they end); they are not recorded again.
//   2. the key script (--keys), in its order.
//   3. the keys typed ahead while a paced run held the screen (keepTypedAhead).
//   4. the display: the keyboard, the window, the page.
//
// Every key taken from 2 to 4 is handed to the saved session's recording, and so is every key
// wait; an interrupt never is (the recording leaves it out). The kit turns an interrupt taken
// from any source into its Interrupted exception; the chain only delivers it.
#include <deque>

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/session_recording.h"

namespace hydral {

class KeyChain {
  public:
    explicit KeyChain(Display& display) : display_(display) {}
    KeyChain(const KeyChain&) = delete;
    KeyChain& operator=(const KeyChain&) = delete;

    // --- building the chain -------------------------------------------------------------
    void setScript(std::deque<KeyInput> script);
    // A saved session, replayed first and then recording (null for none; not owned). A kept key
    // that does not fit is the recording's to find, before the first key is taken.
    void setSessionRecording(SessionRecording* recording);

    // --- taking keys --------------------------------------------------------------------
    // The next key. With wait set, the display blocks until a key or an interrupt arrives;
    // without it, InputKind::None when no source has one.
    KeyInput next(bool wait);
    // The program is about to wait for a key: everything recorded so far is written out.
    void keyWait();
    // The line editor starts a line (a saved session drops the line that chooses Stop).
    void lineStarts();
    // Whether a saved session's kept keys are being replayed (at full speed, unseen).
    bool replaying() const;
    // One look at the display without waiting, while the screen is held: a key typed is kept
    // for the key waits to come, after the script. Key for a key kept, Interrupt for the
    // interrupt (for the kit to answer), None when nothing was typed.
    InputKind keepTypedAhead();

  private:
    Display& display_;
    std::deque<KeyInput> script_;
    std::deque<KeyInput> typedAhead_;
    SessionRecording* session_ = nullptr;
};

}  // namespace hydral
