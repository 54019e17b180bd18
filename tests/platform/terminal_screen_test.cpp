/*
 * Checks the two stages that turn a framebuffer into terminal output, comparing plain values and
 * strings, so no terminal is needed. The first stage reduces each 8x14 pixel cell to one glyph
 * with a pen and a background colour, and also finds where the answer is typed. The second, the
 * screen writer, turns a grid of such cells into escape sequences. The writer remembers the
 * picture it last wrote, so the renders within one test build on each other and their order
 * matters.
 */
#include "platform/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace hydral {
namespace {

// A 640x350 frame (8x14 cells) in one background colour.
Framebuffer blankFrame(std::uint8_t background, int colours = 16) {
    Framebuffer frame;
    frame.resize(640, 350, colours);
    // The fill must follow the resize, which gives the pixel buffer its size. Only pixels are
    // filled: a cell counts as pixels until setCell puts a character there.
    std::fill(frame.pixels.begin(), frame.pixels.end(), background);
    return frame;
}

// Pixels lie row by row and nothing checks the range: an x of 640 would land on the first pixel of
// the next line.
void setPixel(Framebuffer& frame, int x, int y, std::uint8_t colour) {
    frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

void setCell(Framebuffer& frame, int column, int row, TextCell cell) {
    frame.cells[static_cast<std::size_t>(row * frame.columns + column)] = cell;
}

TEST(TerminalCells, TextCellsShowTheirCharacterAndPixelsShowAsBraille) {
    Framebuffer frame = blankFrame(1);
    setCell(frame, 0, 0, {'A', 14, 1});
    // The space is recorded with pen 14 on 4 but expected as 4 on 4: a blank shows no pen, so its
    // pen is made equal to its background.
    setCell(frame, 1, 0, {' ', 14, 4});
    for (int y = 0; y < 14; ++y) setPixel(frame, 16, y, 15);  // the left edge of cell 3
    setPixel(frame, 31, 13, 12);                              // the bottom-right corner of cell 4
    for (int x = 32; x < 40; ++x)
        for (int y = 0; y < 14; ++y) setPixel(frame, x, y, y < 7 ? 2 : 3);  // two halves

    EXPECT_EQ(composeTerminalCell(frame, 0, 0), (TerminalCell{U'A', 14, 1}));
    EXPECT_EQ(composeTerminalCell(frame, 1, 0), (TerminalCell{U' ', 4, 4}));
    // Braille numbers its dots by bit: the left column is 0x01, 0x02, 0x04 and 0x40 from top to
    // bottom, which adds up to 0x47. The bottom-right dot is 0x80.
    EXPECT_EQ(composeTerminalCell(frame, 2, 0), (TerminalCell{kBrailleBlank + 0x47, 15, 1}))
        << "the whole left column of dots";
    EXPECT_EQ(composeTerminalCell(frame, 3, 0), (TerminalCell{kBrailleBlank + 0x80, 12, 1}))
        << "one pixel lights its dot";
    // Ties go to the lower colour: 2 is the background, the 3 half shows as dots.
    EXPECT_EQ(composeTerminalCell(frame, 4, 0),
              (TerminalCell{kBrailleBlank + 0x04 + 0x40 + 0x20 + 0x80, 3, 2}));
    EXPECT_EQ(composeTerminalCell(frame, 5, 0), (TerminalCell{U' ', 1, 1}));
    // A recorded character that a terminal cannot show falls back to the pixels.
    setCell(frame, 6, 0, {'\x07', 15, 1});
    // Pixels under this cell are all background, so falling back to them gives a blank.
    EXPECT_EQ(composeTerminalCell(frame, 6, 0).glyph, U' ');

    EXPECT_EQ(composeTerminalCells(frame).size(), 80u * 25u);
}

// Text only: the same frame without a dot; each cell of pixels a blank in its most common colour.
TEST(TerminalCells, TextOnlyShowsTextCellsAndBlanksForPixels) {
    Framebuffer frame = blankFrame(1);
    setCell(frame, 0, 0, {'A', 14, 1});
    // The line covers 14 of the cell's 112 pixels, so background 1 stays the most common colour
    // and the line vanishes in text only.
    for (int y = 0; y < 14; ++y) setPixel(frame, 8, y, 15);  // a vertical line through cell 2
    for (int x = 16; x < 24; ++x)
        for (int y = 0; y < 14; ++y) setPixel(frame, x, y, 4);  // cell 3 filled
    EXPECT_EQ(composeTerminalCell(frame, 0, 0, true), (TerminalCell{U'A', 14, 1}));
    EXPECT_EQ(composeTerminalCell(frame, 1, 0, true), (TerminalCell{U' ', 1, 1}));
    EXPECT_EQ(composeTerminalCell(frame, 2, 0, true), (TerminalCell{U' ', 4, 4}));
    EXPECT_EQ(composeTerminalCell(frame, 1, 0).glyph, kBrailleBlank + 0x47);  // as ever without
    const std::vector<TerminalCell> cells = composeTerminalCells(frame, true);
    // Comparing with kBrailleBlank is enough here, because the letter and the blanks all have
    // codes far below the braille block.
    EXPECT_TRUE(std::none_of(cells.begin(), cells.end(),
                             [](const TerminalCell& c) { return c.glyph >= kBrailleBlank; }));
}

TEST(TerminalCells, TheAnswerIsTypedAtTheMarkElseAfterTheLowestText) {
    const auto grid = [](const std::vector<std::pair<CellPosition, std::string>>& texts,
                         std::optional<CellPosition> mark) {
        std::vector<TerminalCell> cells(80 * 25);
        for (const auto& [at, text] : texts) {
            for (std::size_t k = 0; k < text.size(); ++k)
                cells[static_cast<std::size_t>(at.row * 80 + at.column) + k].glyph =
                    static_cast<char32_t>(text[k]);
        }
        // The mark is an underlined cell, not a character. In the first case it wins although
        // "note" stands two rows lower.
        if (mark) cells[static_cast<std::size_t>(mark->row * 80 + mark->column)].underline = true;
        return cells;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<CellPosition, std::string>> texts;
        std::optional<CellPosition> mark;
        int column;
        int row;
    };
    // Positions count from 0. "Press any key" has 13 characters from column 1, so the answer goes
    // to column 14. A full row has no column 80 to offer, so the position stays on its last cell,
    // 79.
    const Case cases[] = {
        {"the mark", {{{1, 22}, "->"}, {{1, 24}, "note"}}, CellPosition{4, 22}, 4, 22},
        {"after the lowest text", {{{1, 5}, "chart"}, {{1, 23}, "Press any key"}}, {}, 14, 23},
        {"a full row", {{{0, 24}, std::string(80, '=')}}, {}, 79, 24},
        {"nothing", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const CellPosition at = answerPosition(grid(c.texts, c.mark), 80, 25);
        EXPECT_EQ(at.column, c.column) << c.name;
        EXPECT_EQ(at.row, c.row) << c.name;
    }
}

TEST(TerminalCells, TwoColourModesShowLightColoursWhite) {
    // With two colours the cells come out only as 15 or 0: background 1 turns black, while pen 14
    // and pixel 9 turn white.
    Framebuffer frame = blankFrame(1, 2);
    setCell(frame, 0, 0, {'H', 14, 1});
    setPixel(frame, 8, 0, 9);
    setPixel(frame, 16, 0, 6);  // dark: as black as the background
    EXPECT_EQ(composeTerminalCell(frame, 0, 0), (TerminalCell{U'H', 15, 0}));
    EXPECT_EQ(composeTerminalCell(frame, 1, 0), (TerminalCell{kBrailleBlank + 0x01, 15, 0}));
    EXPECT_EQ(composeTerminalCell(frame, 2, 0), (TerminalCell{U' ', 0, 0}));
}

TEST(TerminalCells, PcColoursMapOntoTheSixteenAnsiColours) {
    struct AnsiCase {
        std::uint8_t index;
        int pen, background;
    };
    // The PC numbers have blue in bit 0 and red in bit 2, ANSI the other way round: 1 becomes 34
    // and 4 becomes 31, while 2, 5 and 7 keep their digit. Colours from 8 on start at 90, and a
    // background is its pen code plus 10.
    for (const AnsiCase& c :
         {AnsiCase{0, 30, 40}, AnsiCase{1, 34, 44}, AnsiCase{2, 32, 42}, AnsiCase{3, 36, 46},
          AnsiCase{4, 31, 41}, AnsiCase{5, 35, 45}, AnsiCase{6, 33, 43}, AnsiCase{7, 37, 47},
          AnsiCase{8, 90, 100}, AnsiCase{9, 94, 104}, AnsiCase{12, 91, 101}, AnsiCase{14, 93, 103},
          AnsiCase{15, 97, 107}}) {
        EXPECT_EQ(ansiPenCode(c.index), c.pen) << int{c.index};
        EXPECT_EQ(ansiBackgroundCode(c.index), c.background) << int{c.index};
    }
}

TEST(TerminalScreenWriter, WritesOnlyTheCellsThatChanged) {
    std::vector<TerminalCell> cells(80 * 25, TerminalCell{U' ', 15, 1});
    TerminalScreenWriter writer;
    std::string out;
    writer.render(cells, 80, 25, 80, 25, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first picture clears the terminal";
    EXPECT_NE(out.find("\x1b[44m"), std::string::npos);

    out.clear();
    writer.render(cells, 80, 25, 80, 25, out);
    EXPECT_EQ(out, "") << "nothing changed, nothing written";

    // Escape sequences count rows and columns from 1, so index 2 * 80 + 5 is addressed as 3;6.
    // Background 44 is still in force from the first render and is not sent again.
    cells[2 * 80 + 5] = {U'X', 15, 1};
    cells[2 * 80 + 6] = {U'Y', 15, 1};
    cells[24 * 80 + 79] = {kBrailleBlank + 0x47, 10, 1};
    out.clear();
    writer.render(cells, 80, 25, 80, 25, out);
    // Neighbours share one cursor move and one colour change; braille goes out as UTF-8.
    EXPECT_EQ(out, "\x1b[3;6H\x1b[97mXY\x1b[25;80H\x1b[92m\xe2\xa1\x87");

    out.clear();
    cells[2 * 80 + 5] = {U' ', 15, 1};  // a blank shows only its background: no pen change
    writer.render(cells, 80, 25, 80, 25, out);
    EXPECT_EQ(out, "\x1b[3;6H ");
}

TEST(TerminalScreenWriter, AnUnderlinedCellIsWrittenUnderlinedAndOnlyIt) {
    std::vector<TerminalCell> cells(80 * 25, TerminalCell{U' ', 15, 1});
    TerminalScreenWriter writer;
    std::string out;
    writer.render(cells, 80, 25, 80, 25, out);
    // An underline is drawn in the pen colour, so this blank, unlike a plain one, needs its pen 97
    // set as well.
    cells[5] = TerminalCell{U' ', 15, 1, true};
    out.clear();
    writer.render(cells, 80, 25, 80, 25, out);
    EXPECT_EQ(out, "\x1b[1;6H\x1b[4;97m ");
    cells[5].underline = false;
    cells[6] = TerminalCell{U'x', 15, 1, false};
    out.clear();
    writer.render(cells, 80, 25, 80, 25, out);
    // Pen 97 is still set from the render before, so only the underline is switched off, and both
    // neighbours follow in one run.
    EXPECT_EQ(out, "\x1b[1;6H\x1b[24m x");
}

// Drops everything from an Esc up to and including the next letter, which the outer loop's own
// step passes over. It fits sequences that end in a letter, such as the cursor moves and colours
// here.
std::string withoutEscapes(const std::string& out) {
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\x1b') {
            text += out[i];
            continue;
        }
        while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
    }
    return text;
}

// What fits of the picture, with the notice over the top row; the whole picture again once the
// terminal is large enough.
TEST(TerminalScreenWriter, ASmallerTerminalShowsANoticeAndWhatFitsAndAResizeRepaints) {
    std::vector<TerminalCell> cells(80 * 25, TerminalCell{U'.', 7, 0});
    TerminalScreenWriter writer;
    std::string out;
    writer.render(cells, 80, 25, 40, 10, out);
    EXPECT_EQ(std::count(out.begin(), out.end(), '.'), 40 * 9) << "the top row is the notice's";
    const std::string notice = smallTerminalNotice(80, 25, 40, 10);
    EXPECT_EQ(notice, " Please make the terminal at least 80 x 25 (now 40 x 10) ");
    // The notice is longer than 40 columns, so only its first 40 characters are expected.
    EXPECT_EQ(withoutEscapes(out).substr(0, 40), notice.substr(0, 40));
    EXPECT_EQ(out.find("\x1b[11;"), std::string::npos) << "nothing below the terminal";

    // This change is not written while the notice covers it, but the writer must still record it,
    // because the repaint below gets no cells and has to show the X.
    cells[3] = TerminalCell{U'X', 7, 0};  // under the notice
    cells[80 + 3] = TerminalCell{U'Y', 7, 0};
    out.clear();
    writer.render(cells, 80, 25, 40, 10, out);
    EXPECT_EQ(out, "\x1b[2;4HY");

    EXPECT_TRUE(writer.sizeDiffers(100, 30));
    out.clear();
    writer.repaint(100, 30, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
    // X and Y replace two of the 2000 dots. The exact count also shows that the picture is drawn
    // once and not stretched over the larger terminal.
    EXPECT_EQ(std::count(out.begin(), out.end(), '.'), 80 * 25 - 2);
    EXPECT_NE(out.find('X'), std::string::npos);
    EXPECT_EQ(out.find("Please"), std::string::npos);
    EXPECT_FALSE(writer.sizeDiffers(100, 30));
}

}  // namespace
}  // namespace hydral
