#include "screen/text_screen.h"

#include <algorithm>
#include <limits>

#include "screen/line_editor.h"

namespace hydral {

namespace {

// Rows and columns are 16-bit; the pixel arithmetic is done wider and saturated back, so an odd
// row far off the screen lands off the screen instead of wrapping onto it.
std::int16_t saturate16(long long value) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

TextRows::TextRows(Kit& kit, TextScreen& screen, MessageLines& lines, const RunControl& control)
    : kit_(kit), screen_(screen), lines_(lines), control_(control) {}

void TextRows::initTextScreen() {
    screen_.screenMaxX = kit_.screenMaxX();
    screen_.screenMaxY = kit_.screenMaxY();
    screen_.cellWidth = static_cast<std::int16_t>((screen_.screenMaxX + 1) / kScreenColumns);
    screen_.cellHeight = static_cast<std::int16_t>((screen_.screenMaxY + 1) / kScreenRows);
    kit_.startEvents();
    interruptSignal_.listen();
}

void TextRows::openTextWindow(int row) {
    if (!active()) return;
    screen_.windowLeft = 1;
    screen_.windowRight = kScreenColumns;
    clearCells(1, row, kScreenColumns, kScreenRows);
    setTextCursor(1, row);
}

void TextRows::showLines(int first, int last) {
    // A record number outside the buffer has no record to draw: it is skipped, so a slip of the
    // caller cannot read past MessageLines.
    for (int k = std::max(first, 1); k <= std::min(last, MessageLines::kRecords); ++k)
        writeText(lines_.record(k).data(), kScreenColumns, true);
}

void TextRows::writeText(const char* text, int length, bool newLine) {
    int m = 0;
    if (length >= 1) {
        m = std::min(length, screen_.windowRight - screen_.windowLeft + 1);
        drawChars(text, m);
    }
    if (newLine)
        nextLine();
    else if (m > 0)
        setTextCursor(screen_.cursorColumn + m, screen_.cursorRow);
}

void TextRows::clearRows(int top, int bottom) {
    clearCells(1, top, kScreenColumns, bottom);
}

void TextRows::clearCells(int left, int top, int right, int bottom) {
    const long long cw = screen_.cellWidth;
    const long long ch = screen_.cellHeight;
    // Rows past 25 are not part of the text area, even where the screen has pixel rows for them.
    const long long lowest = std::min(bottom * ch - 1, textAreaBottom());
    const Rect cells{saturate16((left - 1LL) * cw), saturate16((top - 1LL) * ch),
                     saturate16(right * cw - 1), saturate16(lowest)};
    if ((top - 1LL) * ch > lowest) return;
    if (screen_.cursorEnabled) hideMark();
    kit_.protectRect(cells);
    kit_.fillRect(cells, kBackgroundFill);
    kit_.showPointer();
    if (screen_.cursorEnabled) showMark();
}

void TextRows::setTextCursor(int column, int row) {
    if (!active()) return;
    if (screen_.cursorEnabled) hideMark();
    screen_.cursorColumn = saturate16(column);
    screen_.cursorRow = saturate16(row);
    // The bottom-left pixel of the cell: built-in text is drawn from there, aligned left and on
    // its baseline.
    const long long x = (screen_.cursorColumn - 1LL) * screen_.cellWidth;
    const long long y = static_cast<long long>(screen_.cursorRow) * screen_.cellHeight - 1;
    kit_.moveTo(saturate16(x), saturate16(y));
    if (screen_.cursorEnabled) showMark();
}

void TextRows::drawChars(const char* text, int n) {
    if (screen_.cursorEnabled) hideMark();
    std::int16_t x = 0;
    std::int16_t y = 0;
    kit_.penPosition(x, y);
    if (y <= textAreaBottom()) {
        kit_.drawText(text, 0, n);
    } else if (n > 0) {
        // Text below row 25 is not visible: on a screen whose 25 rows leave pixel rows spare
        // (720 x 348, 640 x 480) it must not show there either. The pen advances all the same.
        kit_.moveBy(n * screen_.cellWidth, 0);
    }
    if (screen_.cursorEnabled) showMark();
}

void TextRows::nextLine() {
    setTextCursor(screen_.windowLeft, screen_.cursorRow + 1);
}

void TextRows::cursorLeft() {
    if (screen_.cursorColumn > 1) setTextCursor(screen_.cursorColumn - 1, screen_.cursorRow);
}

void TextRows::saveTextCursor() {
    if (!active()) return;
    screen_.savedColumn = screen_.cursorColumn;
    screen_.savedRow = screen_.cursorRow;
    kit_.penPosition(savedPenX_, savedPenY_);
}

void TextRows::restoreTextCursor() {
    if (!active()) return;
    setTextCursor(screen_.savedColumn, screen_.savedRow);
    kit_.moveTo(savedPenX_, savedPenY_);
}

void TextRows::enableCursor() {
    if (screen_.cursorEnabled) return;
    showMark();
    screen_.cursorEnabled = true;
}

void TextRows::disableCursor() {
    if (!screen_.cursorEnabled) return;
    hideMark();
    screen_.cursorEnabled = false;
}

void TextRows::setTextColour(int colour) {
    kit_.setPenColour(colour);
}

void TextRows::setBackgroundColour(int colour) {
    kit_.setBackgroundColour(colour);
}

void TextRows::pressAnyKey(int row) {
    saveTextCursor();
    openTextWindow(row);
    writeText(kPressAnyKeyText, kPressAnyKeyLength, false);
    static_cast<void>(readKey(kit_));  // whatever the key, it only ends the pause
    restoreTextCursor();
}

// --- the cursor mark -----------------------------------------------------------------------
// An inversion of the bottom eighth of the cursor cell: drawn twice it is gone, so no pixels are
// saved and the glyph above it is never redrawn.

void TextRows::invertMark() {
    const long long cw = screen_.cellWidth;
    const long long ch = screen_.cellHeight;
    const long long column = screen_.cursorColumn;
    const long long row = screen_.cursorRow;
    if (row * ch - 1 > textAreaBottom()) return;  // a cursor below row 25 shows no mark
    const Rect mark{saturate16((column - 1) * cw), saturate16((row - 1) * ch + (7 * ch) / 8),
                    saturate16(column * cw - 1), saturate16(row * ch - 1)};
    kit_.protectRect(mark);
    kit_.invertRect(mark);
    kit_.showPointer();
}

void TextRows::showMark() {
    if (cursorShown_) return;
    invertMark();
    cursorShown_ = true;
}

void TextRows::hideMark() {
    if (!cursorShown_) return;
    invertMark();
    cursorShown_ = false;
}

}  // namespace hydral
