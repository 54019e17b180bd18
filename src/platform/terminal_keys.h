#pragma once
// Turns the bytes a terminal sends for keys into the PC key codes of the program.
//
// - Printable ASCII is itself; Enter is CR or LF; Backspace is DEL (127) or BS (8); Ctrl+C is
//   the interrupt; other control bytes keep their codes (Ctrl+R 18, Ctrl+V 22, Ctrl+X 24, ...),
//   except NUL, which is dropped.
// - Cursor and editing keys in their xterm, VT220, rxvt and Linux-console forms (ESC [ A,
//   ESC O A, ESC [ H, ESC [ 1 ~, ESC [ 7 ~, ...), F1..F10 (ESC O P..S, ESC [ 11..21 ~,
//   ESC [ [ A..E). Modifiers on cursor keys are ignored (Ctrl+Left is Left); on F1..F10 they
//   give the PC codes of Shift (84..93), Ctrl (94..103) and Alt (104..113) function keys.
// - A lone ESC (nothing follows within the caller's timeout) is the Esc key, 27, which the line
//   editor ignores; an Alt+key pair (ESC and a character), a non-ASCII character and any
//   sequence not listed (mouse, focus and paste reports, F11, F12) give nothing.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace hydral {

class TerminalKeyDecoder {
  public:
    // Takes the next bytes read from the terminal; decodes every complete key.
    void feed(std::string_view bytes);
    // The start of an escape sequence (or of a UTF-8 character) is waiting for more bytes.
    bool hasPending() const { return !pending_.empty(); }
    // No more bytes came in time: a lone ESC becomes the Esc key, a broken sequence is dropped.
    void finishPending();
    // The next decoded key, if any.
    bool next(KeyInput& key);

  private:
    // Decodes one key (or one ignored sequence) from the front of pending_; returns the number
    // of bytes it used, or 0 when more bytes are needed.
    std::size_t decodeFront();
    std::size_t decodeEscape();
    std::size_t decodeCsi();
    std::size_t decodeSs3();
    std::size_t decodeUtf8();

    std::string pending_;
    std::deque<KeyInput> decoded_;
};

// Every key in bytes, as if nothing more followed them (tests, and reading a burst at once).
std::vector<KeyInput> decodeTerminalKeys(std::string_view bytes);

}  // namespace hydral
