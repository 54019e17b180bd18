#pragma once
// The 80 x 25 grid of character cells drawn on the graphics screen: the text window, the text
// cursor with its visible mark, clearing of rows and cells, the colours text is drawn in, and the
// press-any-key pause. Columns count 1..80 from the left, rows 1..25 from the top; cell (c, r)
// covers pixels x = (c-1)*cellWidth .. c*cellWidth-1, y = (r-1)*cellHeight .. r*cellHeight-1.
#include <cstdint>

#include "graphics/kit.h"
#include "model/run_records.h"
#include "platform/interrupt.h"
#include "screen/message_lines.h"

namespace hydral {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Opening the text window at the top row clears the whole screen.
inline constexpr int kTopRow = 1;

// The dialogue's rows: confirmations, reports, complaints and help pages from row 18, above the
// question from row 21; the answer is typed on row 23, and what went wrong with it shows on row 24.
inline constexpr int kReportRow = 18;
inline constexpr int kQuestionRow = 21;
inline constexpr int kAnswerRow = 23;
inline constexpr int kMessageRow = 24;

// The text the pause shows; 26 of its 27 characters are drawn, so the closing blank never is.
inline constexpr char kPressAnyKeyText[] = " Press any key to continue ";
inline constexpr int kPressAnyKeyLength = 26;

// Text window and cursor state. The window's columns bound what a line writes. It always reaches
// down to row 25 and nothing keeps text within its rows, so its top row is only where it was
// opened (and cleared) from, and is not kept.
struct TextScreen {
    std::int16_t windowLeft = 1;
    std::int16_t windowRight = kScreenColumns;
    std::int16_t cursorColumn = 1;
    std::int16_t cursorRow = 1;  // may run past 25: what is drawn there is not visible
    std::int16_t savedColumn = 1;
    std::int16_t savedRow = 1;
    bool cursorEnabled = false;  // the visible cursor mark is in use
    std::int16_t screenMaxX = 0;
    std::int16_t screenMaxY = 0;
    std::int16_t cellWidth = 8;
    std::int16_t cellHeight = 8;
};

// The operations on the text rows. Everything is drawn through the kit: opaque text (each cell
// painted in the background colour, the glyph over it in the pen colour), so drawing a blank
// erases a cell. Nothing checks rows and columns: what falls off the screen is clipped by the kit,
// and nothing is drawn below row 25, where some screens have pixel rows to spare.
//
// The cursor mark is the bottom eighth of the cursor cell, inverted; every operation hides it
// before it draws or moves the cursor and shows it again after, while the mark is enabled, so
// exactly one mark stands under the cursor cell and none is ever inverted twice.
class TextRows {
  public:
    // openTextWindow, setTextCursor (and so nextLine and cursorLeft), saveTextCursor and
    // restoreTextCursor act only while control.textScreenActive is set.
    TextRows(Kit& kit, TextScreen& screen, MessageLines& lines, const RunControl& control);

    // Once, right after graphics start-up: measures the cells, starts the keyboard events and
    // listens for Control-C as the interrupt signal, until these rows are gone.
    void initTextScreen();

    // The window becomes columns 1..80, rows row..25; it is cleared; the cursor goes to (1, row).
    void openTextWindow(int row);
    // Records first..last of MessageLines, one per row from the cursor. Only the records that
    // exist (1..20) are drawn; first > last draws nothing.
    void showLines(int first, int last);
    // At most the window's width of text at the cursor, then the next row (newLine) or the cursor
    // after the text.
    void writeText(const char* text, int length, bool newLine);
    void clearRows(int top, int bottom);
    void clearCells(int left, int top, int right, int bottom);
    void setTextCursor(int column, int row);
    // The first n characters at the pen; cursorColumn does not change.
    void drawChars(const char* text, int n);
    void nextLine();
    void cursorLeft();
    void saveTextCursor();
    void restoreTextCursor();
    void enableCursor();
    void disableCursor();
    void setTextColour(int colour);
    void setBackgroundColour(int colour);
    // Clears rows row..25, shows the prompt in row `row`, waits for any key, and puts the cursor
    // back where it was; the prompt stays on the screen.
    void pressAnyKey(int row);

    Kit& kit() { return kit_; }
    const TextScreen& screen() const { return screen_; }
    MessageLines& lines() { return lines_; }

  private:
    bool active() const { return control_.textScreenActive; }
    // The last pixel row of row 25.
    long long textAreaBottom() const {
        return static_cast<long long>(kScreenRows) * screen_.cellHeight - 1;
    }
    void showMark();
    void hideMark();
    void invertMark();

    Kit& kit_;
    TextScreen& screen_;
    MessageLines& lines_;
    const RunControl& control_;
    bool cursorShown_ = false;
    std::int16_t savedPenX_ = 0;
    std::int16_t savedPenY_ = 0;
    InterruptListener interruptSignal_;
};

}  // namespace hydral
