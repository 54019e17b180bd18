/*
 * Reduces a frame to one glyph, pen and background per text cell, then writes the escape sequences
 * that bring the terminal from its last shown cells to the new ones. The writer keeps the picture
 * as given apart from the cells as shown, since a notice may cover the top row on a small
 * terminal. It also tracks the terminal's cursor and colours to leave out codes that would change
 * nothing. That tracking holds only while the output reaches the terminal complete and in order,
 * with nothing else written between; after any disturbance a repaint starts from unknown state.
 */
#include "platform/terminal_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/palette.h"

namespace hydral {

namespace {

// The attributes are reset before the erase because many terminals fill erased cells with the
// current background.
constexpr const char* kClearScreen = "\x1b[0m\x1b[2J";

// Braille dot bits by (dot column, dot row): dots 1-2-3-7 down the left, 4-5-6-8 down the right.
constexpr std::uint8_t kBrailleBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

bool isPrintable(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 32 && byte <= 126;
}

// Pixel bounds of one text cell within the frame.
struct CellArea {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};

CellArea cellArea(const Framebuffer& frame, int column, int row) {
    CellArea area;
    area.left = column * frame.cellWidth;
    area.top = row * frame.cellHeight;
    // Clipped to the frame, so a last cell that is only partly covered stays in range: with cells
    // 8 wide and a frame 20 wide, column 2 spans 16 to 20, not 24.
    area.right = std::min(area.left + frame.cellWidth, frame.width);
    area.bottom = std::min(area.top + frame.cellHeight, frame.height);
    return area;
}

// Most common colour; ties go to the lower palette index, so the choice is stable.
std::uint8_t mostCommon(const std::array<int, 16>& counts, int excluded) {
    int best = -1;
    for (int colour = 0; colour < 16; ++colour) {
        if (colour == excluded || counts[static_cast<std::size_t>(colour)] == 0) continue;
        if (best < 0 ||
            counts[static_cast<std::size_t>(colour)] > counts[static_cast<std::size_t>(best)]) {
            best = colour;
        }
    }
    // When no other colour occurs the excluded one comes back, which is how pixelCell recognises a
    // cell of a single colour.
    return static_cast<std::uint8_t>(best < 0 ? excluded : best);
}

std::uint8_t shownPixel(const Framebuffer& frame, int x, int y) {
    return shownIndex(frame.pixel(x, y), frame.colours);
}

// One differing pixel is enough to set a dot, so thin lines survive the reduction.
bool dotDiffers(const Framebuffer& frame, const CellArea& area, int dotColumn, int dotRow,
                std::uint8_t background) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Multiplying before dividing makes the dot areas tile the cell with no gap or overlap, even
    // when its size does not divide evenly: a height of 14 gives row bounds 0, 3, 7, 10 and 14. In
    // a cell less than 4 high some dot rows are empty and stay unset.
    const int x0 = area.left + dotColumn * width / 2;
    const int x1 = area.left + (dotColumn + 1) * width / 2;
    const int y0 = area.top + dotRow * height / 4;
    const int y1 = area.top + (dotRow + 1) * height / 4;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (shownPixel(frame, x, y) != background) return true;
        }
    }
    return false;
}

TerminalCell pixelCell(const Framebuffer& frame, int column, int row, bool textOnly) {
    const CellArea area = cellArea(frame, column, row);
    std::array<int, 16> counts{};
    for (int y = area.top; y < area.bottom; ++y) {
        // The shown colour indexes counts directly, so it must stay below 16.
        for (int x = area.left; x < area.right; ++x) ++counts[shownPixel(frame, x, y)];
    }
    TerminalCell cell;
    cell.background = mostCommon(counts, -1);
    // A terminal cell holds two colours only. The second most common becomes the pen, and dots of
    // any third colour are drawn in it too.
    cell.pen = textOnly ? cell.background : mostCommon(counts, cell.background);
    if (cell.pen == cell.background) {
        cell.glyph = U' ';  // one colour (or text only): a blank, and the pen is of no account
        return cell;
    }
    std::uint8_t dots = 0;
    for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
        for (int dotRow = 0; dotRow < 4; ++dotRow) {
            if (dotDiffers(frame, area, dotColumn, dotRow, cell.background)) {
                dots = static_cast<std::uint8_t>(dots | kBrailleBit[dotColumn][dotRow]);
            }
        }
    }
    cell.glyph = kBrailleBlank + dots;
    return cell;
}

// The palette index has blue in bit 0 and red in bit 2, while ANSI has them the other way round;
// green stays in the middle. Index 1 gives 4, and index 6 (red and green) gives 3.
int ansiColourBits(std::uint8_t index) {
    const int blue = index & 1;
    const int green = (index >> 1) & 1;
    const int red = (index >> 2) & 1;
    return red | (green << 1) | (blue << 2);
}

}  // namespace

TerminalCell composeTerminalCell(const Framebuffer& frame, int column, int row, bool textOnly) {
    const TextCell& text = frame.cell(column, row);
    // A cell whose character is not printable ASCII is drawn from its pixels instead.
    if (isPrintable(text.ch)) {
        TerminalCell cell;
        cell.glyph = static_cast<char32_t>(static_cast<unsigned char>(text.ch));
        cell.background = shownIndex(text.background, frame.colours);
        cell.underline = text.marked;
        // A blank shows no pen, unless the mark under it is drawn in that pen.
        cell.pen = text.ch == ' ' && !cell.underline ? cell.background
                                                     : shownIndex(text.pen, frame.colours);
        return cell;
    }
    return pixelCell(frame, column, row, textOnly);
}

std::vector<TerminalCell> composeTerminalCells(const Framebuffer& frame, bool textOnly) {
    std::vector<TerminalCell> cells;
    // A frame whose cell array does not match its dimensions gives an empty result rather than
    // reads out of range.
    if (frame.cells.size() != static_cast<std::size_t>(frame.columns * frame.rows)) return cells;
    cells.reserve(frame.cells.size());
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            cells.push_back(composeTerminalCell(frame, column, row, textOnly));
        }
    }
    return cells;
}

// Looks for the first underlined cell in reading order; without one, takes the place just after
// the last glyph that is not a blank, held within the last column. With 80 columns, a last glyph
// in column 9 gives 10, and one in column 79 gives 79. A blank screen gives the default position.
CellPosition answerPosition(const std::vector<TerminalCell>& cells, int columns, int rows) {
    if (columns <= 0 || cells.size() < static_cast<std::size_t>(columns * rows)) return {};
    const auto at = [&cells, columns](int column, int row) -> const TerminalCell& {
        return cells[static_cast<std::size_t>(row * columns + column)];
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (at(column, row).underline) return {column, row};
        }
    }
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = columns - 1; column >= 0; --column) {
            if (at(column, row).glyph != U' ') return {std::min(column + 1, columns - 1), row};
        }
    }
    return {};
}

int ansiPenCode(std::uint8_t index) {
    // Bit 3 selects the bright range: index 4 gives 31, index 9 gives 94.
    return ((index & 8) ? 90 : 30) + ansiColourBits(index);
}

int ansiBackgroundCode(std::uint8_t index) {
    return ((index & 8) ? 100 : 40) + ansiColourBits(index);
}

// Braille glyphs take the three-byte branch: U+2801 becomes E2 A0 81.
void appendUtf8(char32_t glyph, std::string& out) {
    const auto code = static_cast<std::uint32_t>(glyph);
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string smallTerminalNotice(int columns, int rows, int terminalColumns, int terminalRows) {
    return " Please make the terminal at least " + std::to_string(columns) + " x " +
           std::to_string(rows) + " (now " + std::to_string(terminalColumns) + " x " +
           std::to_string(terminalRows) + ") ";
}

std::vector<TerminalCell> TerminalScreenWriter::onThisTerminal() const {
    std::vector<TerminalCell> cells = picture_;
    // Either dimension being too small brings the notice; picture_ itself stays untouched, so the
    // covered row returns once the terminal is large enough.
    if (terminalColumns_ >= columns_ && terminalRows_ >= rows_) return cells;
    const std::string notice =
        smallTerminalNotice(columns_, rows_, terminalColumns_, terminalRows_);
    for (int column = 0; column < columns_ && !cells.empty(); ++column) {
        const char ch = column < static_cast<int>(notice.size()) ? notice[column] : ' ';
        // The cells are stored row by row, so the first columns_ entries are the top row. Blanks
        // after the notice cover the rest of it.
        cells[static_cast<std::size_t>(column)] = TerminalCell{static_cast<char32_t>(ch), 15, 4};
    }
    return cells;
}

void TerminalScreenWriter::render(const std::vector<TerminalCell>& cells, int columns, int rows,
                                  int terminalColumns, int terminalRows, std::string& out) {
    // Must be worked out before the fields below are overwritten. A changed size makes the old
    // cells useless for comparison, as the same index would mean another place.
    const bool redrawAll = columns != columns_ || rows != rows_ ||
                           sizeDiffers(terminalColumns, terminalRows) ||
                           picture_.size() != cells.size();
    picture_ = cells;
    columns_ = columns;
    rows_ = rows;
    if (redrawAll) {
        repaint(terminalColumns, terminalRows, out);
        return;
    }
    std::vector<TerminalCell> next = onThisTerminal();
    const int visibleColumns = std::min(columns_, terminalColumns_);
    const int visibleRows = std::min(rows_, terminalRows_);
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            // The stride is the picture's width, not the visible one: in an 80-column picture on a
            // 60-column terminal, row 1 still starts at index 80.
            const std::size_t at = static_cast<std::size_t>(row * columns_ + column);
            if (next[at] == shown_[at]) continue;
            drawCell(column, row, next[at], out);
        }
    }
    // Cells beyond the terminal's edge are recorded too, though not written; a change of terminal
    // size goes through repaint, so nothing relies on them.
    shown_ = std::move(next);
}

void TerminalScreenWriter::repaint(int terminalColumns, int terminalRows, std::string& out) {
    // The sizes are set first because onThisTerminal reads them to decide on the notice.
    terminalColumns_ = terminalColumns;
    terminalRows_ = terminalRows;
    shown_ = onThisTerminal();
    clearAll(out);
    const int visibleColumns = std::min(columns_, terminalColumns_);
    const int visibleRows = std::min(rows_, terminalRows_);
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            drawCell(column, row, shown_[static_cast<std::size_t>(row * columns_ + column)], out);
        }
    }
}

void TerminalScreenWriter::clearAll(std::string& out) {
    out += kClearScreen;
    // No colour or column equals -1, so the next cell drawn sends its position and background in
    // full. Underline is known to be off after the reset.
    pen_ = -1;
    background_ = -1;
    underline_ = false;
    cursorColumn_ = -1;
    cursorRow_ = -1;
}

void TerminalScreenWriter::drawCell(int column, int row, const TerminalCell& cell,
                                    std::string& out) {
    moveTo(column, row, out);
    setColours(cell, out);
    appendUtf8(cell.glyph, out);
    // In the last column the cursor waits to wrap: where it stands is up to the terminal.
    cursorColumn_ = column + 1 < terminalColumns_ ? column + 1 : -1;
}

void TerminalScreenWriter::moveTo(int column, int row, std::string& out) {
    if (column == cursorColumn_ && row == cursorRow_) return;
    // Terminal positions count from 1, row first. Neighbouring cells drawn in a row need no move,
    // as the cursor has already advanced.
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    cursorColumn_ = column;
    cursorRow_ = row;
}

void TerminalScreenWriter::setColours(const TerminalCell& cell, std::string& out) {
    // A blank shows only its background (and its underline), so the pen is left as it is.
    const bool penMatters = cell.glyph != U' ' || cell.underline;
    const bool penChanges = penMatters && cell.pen != pen_;
    const bool backgroundChanges = cell.background != background_;
    const bool underlineChanges = cell.underline != underline_;
    if (!penChanges && !backgroundChanges && !underlineChanges) return;
    std::string codes;
    const auto add = [&codes](int code) {
        if (!codes.empty()) codes += ';';
        codes += std::to_string(code);
    };
    // The changes share one sequence: underline on, pen 9 and background 4 give 4;94;41.
    if (underlineChanges) add(cell.underline ? 4 : 24);
    if (penChanges) add(ansiPenCode(cell.pen));
    if (backgroundChanges) add(ansiBackgroundCode(cell.background));
    out += "\x1b[" + codes + 'm';
    // pen_ records what the terminal was last told, so a blank that skipped its pen must not
    // update it; otherwise the next glyph in that pen would come out in the old colour.
    if (penChanges) pen_ = cell.pen;
    if (backgroundChanges) background_ = cell.background;
    underline_ = cell.underline;
}

}  // namespace hydral
