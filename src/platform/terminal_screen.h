#pragma once
// What the terminal display shows for a framebuffer, and the bytes that bring a terminal from the
// picture it shows to the next one. Kept apart from the file descriptors so it can be tested.
//
// Each text cell becomes one terminal cell: a recorded printable character in its pen and
// background colours; otherwise the pixels under the cell as a braille character (2 x 4 dots),
// where the cell's background is its most common colour, a dot is on when any pixel of its part
// of the cell differs from that background, and the dots are drawn in the most common other
// colour. A cell of one colour is a blank in that colour. The text cursor's mark under a
// character is the character underlined.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace hydral {

struct TerminalCell {
    char32_t glyph = U' ';
    std::uint8_t pen = 7;         // palette index as shown (the mode's colour rule applied)
    std::uint8_t background = 0;  // likewise
    bool underline = false;       // the text cursor's mark stands under the character
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

inline constexpr char32_t kBrailleBlank = 0x2800;

// The terminal cell for text cell (column, row) of the frame. Text only: a cell without a
// recorded character is a blank in its most common colour instead of braille dots, so a screen
// reader or a braille display meets nothing but the program's text.
TerminalCell composeTerminalCell(const Framebuffer& frame, int column, int row,
                                 bool textOnly = false);

// All cells of the frame's text grid, row-major (frame.columns x frame.rows).
std::vector<TerminalCell> composeTerminalCells(const Framebuffer& frame, bool textOnly = false);

struct CellPosition {
    int column = 0;
    int row = 0;
};

// Where the answer is typed: the cell under the text cursor's mark; without a mark (a key wait
// that shows none), just after the text of the lowest row that has any (on its last cell when
// the text fills the row); the top-left corner of a blank picture.
CellPosition answerPosition(const std::vector<TerminalCell>& cells, int columns, int rows);

// The SGR colour numbers of a palette index: 30..37 / 90..97 as pen, 40..47 / 100..107 as
// background. The PC palette orders the bits blue, green, red; ANSI orders them red, green, blue.
int ansiPenCode(std::uint8_t index);
int ansiBackgroundCode(std::uint8_t index);

void appendUtf8(char32_t glyph, std::string& out);

// The notice that takes the top row of a terminal smaller than the picture's text grid.
std::string smallTerminalNotice(int columns, int rows, int terminalColumns, int terminalRows);

// Remembers the picture on the terminal and writes only what changed.
class TerminalScreenWriter {
  public:
    // Appends to out the bytes that make the terminal (terminalColumns x terminalRows cells) show
    // cells (columns x rows, drawn from the top-left corner, clipped to the terminal). After a
    // change of either size, or the first time, the terminal is cleared and everything drawn.
    // A terminal smaller than the picture shows what fits, with a notice asking for a larger one
    // over its top row.
    void render(const std::vector<TerminalCell>& cells, int columns, int rows, int terminalColumns,
                int terminalRows, std::string& out);

    // Draws the last picture again in full at the new terminal size (after a resize, or when the
    // user asks for a repaint).
    void repaint(int terminalColumns, int terminalRows, std::string& out);

    // The terminal's screen was drawn over by others: the next render draws it whole.
    void forgetTerminal() { terminalColumns_ = -1; }

    // Puts the terminal's cursor on a cell of the picture (the answer's place, for a screen
    // reader that follows the cursor).
    void placeCursor(const CellPosition& cell, std::string& out) {
        moveTo(cell.column, cell.row, out);
    }

    bool sizeDiffers(int terminalColumns, int terminalRows) const {
        return terminalColumns != terminalColumns_ || terminalRows != terminalRows_;
    }

  private:
    // The picture as this terminal shows it: with the notice when it is too small.
    std::vector<TerminalCell> onThisTerminal() const;
    void clearAll(std::string& out);
    void drawCell(int column, int row, const TerminalCell& cell, std::string& out);
    void moveTo(int column, int row, std::string& out);
    void setColours(const TerminalCell& cell, std::string& out);

    std::vector<TerminalCell> picture_;  // as given
    std::vector<TerminalCell> shown_;    // as on the terminal
    int columns_ = 0;
    int rows_ = 0;
    int terminalColumns_ = -1;
    int terminalRows_ = -1;
    // Where the terminal's cursor stands and which colours are set (-1: not known).
    int cursorColumn_ = -1;
    int cursorRow_ = -1;
    int pen_ = -1;
    int background_ = -1;
    bool underline_ = false;
};

}  // namespace hydral
