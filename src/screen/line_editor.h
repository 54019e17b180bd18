#pragma once
// The one line editor every answer is typed into: a field of up to 80 characters edited in place
// on the text rows, with insert and overwrite, a ring of the last lines entered for recall with
// Up and Down, and a few keys that end the edit with a short answer word.
#include <array>
#include <cstdint>

#include "graphics/kit.h"
#include "screen/text_screen.h"

namespace hydral {

inline constexpr int kLineLength = 80;
inline constexpr int kHistorySlots = 21;

using LineBuffer = std::array<char, kLineLength>;

// The answer words; the edit ends with one of them padded with blanks to ten characters.
inline constexpr char kAnswerWordUp[] = "UP";      // Page Up
inline constexpr char kAnswerWordDown[] = "DOWN";  // Page Down
inline constexpr int kAnswerWordLength = 10;       // F1..F10 and Ctrl+F1: ten blanks

// One slot of the history: a line as it was accepted, padded with blanks.
struct HistoryLine {
    LineBuffer text = blankLine();
    std::int16_t length = 0;  // 0 marks an empty slot

  private:
    static constexpr LineBuffer blankLine() {
        LineBuffer blank{};
        blank.fill(' ');
        return blank;
    }
};

// Lines accepted by the editor, shared by all its callers for the whole run. Slots are numbered
// 1..21 and used as a ring; the slot about to be written is always empty while editing, so at
// most 20 earlier lines can be recalled.
struct LineHistory {
    std::array<HistoryLine, kHistorySlots> slots{};
    std::int16_t historyWriteIndex = 1;  // the slot the next accepted line goes into
    std::int16_t browseIndex = 1;        // moved by Up and Down during an edit

    HistoryLine& slot(int k) { return slots[static_cast<std::size_t>(k - 1)]; }
    const HistoryLine& slot(int k) const { return slots[static_cast<std::size_t>(k - 1)]; }
};

// A key as the line editor reads it.
struct KeyCode {
    std::int16_t code = 0;  // the character code, or the scan code of an extended key
    bool extended = false;
};

// Waits for the next key of the kit's keyboard event queue, not echoed. An ordinary key gives its
// character code and extended false; a key whose character code is 0 or 224 (function, cursor and
// keypad editing keys) gives its scan code and extended true. An interrupt throws Interrupted.
[[nodiscard]] KeyCode readKey(Kit& kit);

// Edits buffer in a field of maxLength (1..80) cells starting at the current text cursor cell.
// length and position (from 1) are in and out; on return position is 1. saveArea receives the
// buffer as it was at entry. An edit ended by an answer key returns the answer word, length 10.
void editLine(TextRows& rows, LineHistory& history, LineBuffer& buffer, std::int16_t maxLength,
              std::int16_t& length, std::int16_t& position, LineBuffer& saveArea);

}  // namespace hydral
