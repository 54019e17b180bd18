// The text rows: cell geometry in every mode, the text window, showLines and writeText, clearing,
// colours, the cursor mark, and the press-any-key pause.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_screen.h"
#include "screen/record_format.h"
#include "screen_test_support.h"

namespace hydral {
namespace {

using testing::blankCellMarked;
using testing::flaggedCells;
using testing::kBackground;
using testing::KeysUsedUp;
using testing::kForeground;
using testing::markedCells;
using testing::ScreenFixture;

struct ModeCells {
    int mode;
    int cellWidth;
    int cellHeight;
    int markRows;  // the bottom eighth of the cell, rounded down to whole rows from the top
};

class CellGeometry : public ::testing::TestWithParam<ModeCells> {};

TEST_P(CellGeometry, CellsAndMarkFollowTheScreenSize) {
    const ModeCells mode = GetParam();
    ScreenFixture s(mode.mode);
    EXPECT_EQ(s.screen.cellWidth, mode.cellWidth);
    EXPECT_EQ(s.screen.cellHeight, mode.cellHeight);
    EXPECT_EQ(s.screen.screenMaxX + 1, s.kit.frame().width);
    EXPECT_EQ(s.screen.screenMaxY + 1, s.kit.frame().height);

    // Row 3, column 5: the pen goes to the cell's bottom-left pixel.
    s.rows.setTextCursor(5, 3);
    std::int16_t x = 0;
    std::int16_t y = 0;
    s.kit.penPosition(x, y);
    EXPECT_EQ(x, 4 * mode.cellWidth);
    EXPECT_EQ(y, 3 * mode.cellHeight - 1);

    s.rows.enableCursor();
    const Framebuffer& frame = s.kit.frame();
    int inverted = 0;
    for (int py = 0; py < frame.height; ++py)
        for (int px = 0; px < frame.width; ++px) inverted += frame.pixel(px, py) == 14;
    EXPECT_EQ(inverted, mode.cellWidth * mode.markRows);
    EXPECT_TRUE(blankCellMarked(frame, 5, 3));
}

INSTANTIATE_TEST_SUITE_P(Modes, CellGeometry,
                         ::testing::Values(ModeCells{0x230, 8, 14, 2}, ModeCells{0x210, 8, 8, 1},
                                           ModeCells{0x82, 8, 16, 2}, ModeCells{0x232, 8, 19, 3},
                                           ModeCells{0x8, 9, 13, 2}));

TEST(TextWindow, OpeningClearsFromItsRowDownAndPutsTheCursorThere) {
    ScreenFixture s;
    for (int row = 1; row <= 25; ++row) {
        s.rows.setTextCursor(1, row);
        s.rows.writeText("x", 1, false);
    }
    s.rows.openTextWindow(21);
    EXPECT_EQ(s.rowText(20), "x");
    EXPECT_EQ(s.rowText(21), "");
    EXPECT_EQ(s.rowText(25), "");
    EXPECT_EQ(s.cursor(), std::make_pair(1, 21));
    EXPECT_EQ(s.screen.windowLeft, 1);
    EXPECT_EQ(s.screen.windowRight, 80);
}

TEST(ShowLines, DrawsRecordsOnePerRowFromTheCursor) {
    ScreenFixture s;
    RecordWriter(s.lines).text(" first").next().text(" second").next().text(" third");
    s.rows.openTextWindow(24);
    s.rows.showLines(1, 3);
    EXPECT_EQ(s.rowText(24), " first");
    EXPECT_EQ(s.rowText(25), " second");
    // Record 3 went to row 26, off the screen; nothing scrolls or wraps onto row 1.
    EXPECT_EQ(s.rowText(1), "");
    EXPECT_EQ(s.cursor(), std::make_pair(1, 27));
}

TEST(ShowLines, FirstPastLastDrawsNothing) {
    ScreenFixture s;
    RecordWriter(s.lines).text("never shown");
    s.rows.setTextCursor(7, 4);
    const Framebuffer before = s.kit.frame();
    s.rows.showLines(3, 2);
    EXPECT_EQ(s.kit.frame().pixels, before.pixels);
    EXPECT_EQ(s.cursor(), std::make_pair(7, 4));
}

TEST(ShowLines, TheEightyFirstCharacterIsNeverDrawn) {
    ScreenFixture s;
    RecordWriter(s.lines).text(std::string(79, '-')).text("<>");  // '>' is character 81
    s.rows.setTextCursor(1, 5);
    s.rows.showLines(1, 1);
    EXPECT_EQ(s.rowText(5), std::string(79, '-') + "<");
    EXPECT_EQ(s.rowText(6), "");
}

// Our choice: a record number MessageLines does not have is skipped, as if not asked for.
TEST(ShowLines, RecordsOutsideTheBufferAreSkipped) {
    ScreenFixture s;
    RecordWriter w(s.lines);
    for (int k = 1; k <= 20; ++k) w.i(2, k).next();
    s.rows.showLines(-1, 25);
    EXPECT_EQ(s.rowText(1), " 1");
    EXPECT_EQ(s.rowText(20), "20");
    EXPECT_EQ(s.rowText(21), "");
    EXPECT_EQ(s.cursor(), std::make_pair(1, 21));
}

struct WriteCase {
    const char* name;
    int length;
    bool newLine;
    std::string expectedRow;
    std::pair<int, int> expectedCursor;
};

TEST(WriteText, DrawsAtMostTheWindowWidthAndMovesTheCursor) {
    const std::string text = std::string(85, 'a');
    const WriteCase cases[] = {
        {"nothing, no new line", 0, false, "", {11, 3}},
        {"nothing, new line", 0, true, "", {1, 4}},
        {"negative length", -5, false, "", {11, 3}},
        {"some", 4, false, std::string(10, ' ') + "aaaa", {15, 3}},
        {"some, new line", 4, true, std::string(10, ' ') + "aaaa", {1, 4}},
        // Cut at the window's width (80), not at the screen edge: the kit clips the rest.
        {"more than the window", 85, false, std::string(10, ' ') + std::string(70, 'a'), {91, 3}},
    };
    for (const WriteCase& c : cases) {
        ScreenFixture s;
        s.rows.setTextCursor(11, 3);
        s.rows.writeText(text.data(), c.length, c.newLine);
        EXPECT_EQ(s.rowText(3), c.expectedRow) << c.name;
        EXPECT_EQ(s.rowText(4), "") << c.name;
        EXPECT_EQ(s.cursor(), c.expectedCursor) << c.name;
    }
}

TEST(DrawChars, DrawsAtThePenAndLeavesTheCursorColumn) {
    ScreenFixture s;
    s.rows.setTextCursor(3, 2);
    s.rows.drawChars("hello", 5);
    EXPECT_EQ(s.rowText(2), "  hello");
    EXPECT_EQ(s.cursor(), std::make_pair(3, 2));
}

TEST(ClearCells, PaintsExactlyTheCellsInTheBackground) {
    ScreenFixture s;
    for (int row = 1; row <= 6; ++row) {
        s.rows.setTextCursor(1, row);
        s.rows.writeText("abcdefgh", 8, false);
    }
    s.rows.setTextCursor(8, 6);
    s.rows.clearCells(3, 2, 5, 4);
    EXPECT_EQ(s.rowText(1), "abcdefgh");
    EXPECT_EQ(s.rowText(2), "ab   fgh");
    EXPECT_EQ(s.rowText(4), "ab   fgh");
    EXPECT_EQ(s.rowText(5), "abcdefgh");
    const Framebuffer& frame = s.kit.frame();
    for (int y = 14; y <= 55; ++y)
        for (int x = 16; x <= 39; ++x) ASSERT_EQ(frame.pixel(x, y), 1) << x << "," << y;
    EXPECT_EQ(s.cursor(), std::make_pair(8, 6));

    s.rows.clearRows(5, 5);
    EXPECT_EQ(s.rowText(5), "");
    EXPECT_EQ(s.rowText(6), "abcdefgh");
}

TEST(Colours, TextIsDrawnInThePenColourOnTheBackground) {
    ScreenFixture s;
    s.rows.setTextColour(10);  // a prompt
    s.rows.writeText("Q", 1, false);
    s.rows.setTextColour(15);
    s.rows.setBackgroundColour(0);
    s.rows.writeText("R", 1, false);
    s.rows.clearCells(3, 1, 3, 1);
    const Framebuffer& frame = s.kit.frame();
    EXPECT_EQ(frame.cell(0, 0).pen, 10);
    EXPECT_EQ(frame.cell(0, 0).background, 1);
    EXPECT_EQ(frame.cell(1, 0).pen, 15);
    EXPECT_EQ(frame.cell(1, 0).background, 0);
    EXPECT_EQ(frame.pixel(16, 0), 0);  // cleared in the background now in force
    EXPECT_EQ(frame.pixel(24, 0), 1);
}

TEST(TextCursor, SavedAndRestoredWithThePen) {
    ScreenFixture s;
    s.rows.setTextCursor(12, 7);
    s.kit.moveBy(3, -2);  // the pen off the cell corner, as a chart label leaves it
    s.rows.saveTextCursor();
    s.rows.setTextCursor(1, 20);
    s.rows.restoreTextCursor();
    EXPECT_EQ(s.cursor(), std::make_pair(12, 7));
    std::int16_t x = 0;
    std::int16_t y = 0;
    s.kit.penPosition(x, y);
    EXPECT_EQ(x, 11 * 8 + 3);
    EXPECT_EQ(y, 7 * 14 - 1 - 2);
}

TEST(TextCursor, NextLineAndCursorLeft) {
    ScreenFixture s;
    s.rows.openTextWindow(18);
    s.rows.setTextCursor(40, 25);
    s.rows.nextLine();
    EXPECT_EQ(s.cursor(), std::make_pair(1, 26));  // past row 25: drawn off the screen
    s.rows.cursorLeft();
    EXPECT_EQ(s.cursor(), std::make_pair(1, 26));
    s.rows.setTextCursor(2, 3);
    s.rows.cursorLeft();
    EXPECT_EQ(s.cursor(), std::make_pair(1, 3));
}

TEST(TextCursor, PositioningWaitsForTheTextScreen) {
    ScreenFixture s;
    s.rows.setTextCursor(1, 10);
    s.rows.writeText("x", 1, false);
    s.rows.setTextCursor(5, 5);
    s.control.textScreenActive = false;
    s.rows.setTextCursor(9, 9);
    s.rows.openTextWindow(10);
    s.rows.saveTextCursor();
    EXPECT_EQ(s.cursor(), std::make_pair(5, 5));
    EXPECT_EQ(s.rowText(10), "x");  // no window opened, so nothing cleared
    EXPECT_EQ(s.screen.savedColumn, 1);
}

// With the mark enabled, after every operation exactly one mark stands on the screen, under the
// cursor cell, and it is whole (never inverted twice or left behind).
TEST(CursorMark, ExactlyOneMarkUnderTheCursorAfterEveryMove) {
    ScreenFixture s;
    RecordWriter(s.lines).text(" one").next().text(" two");
    s.rows.setTextCursor(30, 10);
    s.rows.enableCursor();
    s.rows.enableCursor();  // a second enable must not invert again

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"setTextCursor", [&] { s.rows.setTextCursor(70, 12); }},
        {"writeText", [&] { s.rows.writeText("abc", 3, false); }},
        {"writeText new line", [&] { s.rows.writeText("d", 1, true); }},
        {"nextLine", [&] { s.rows.nextLine(); }},
        {"cursorLeft at column 1", [&] { s.rows.cursorLeft(); }},
        {"setTextCursor again", [&] { s.rows.setTextCursor(9, 9); }},
        {"cursorLeft", [&] { s.rows.cursorLeft(); }},
        {"drawChars", [&] { s.rows.drawChars("   ", 3); }},
        {"clearRows over the mark", [&] { s.rows.clearRows(9, 9); }},
        {"clearCells elsewhere", [&] { s.rows.clearCells(1, 1, 5, 2); }},
        {"saveTextCursor", [&] { s.rows.saveTextCursor(); }},
        {"openTextWindow", [&] { s.rows.openTextWindow(18); }},
        {"showLines", [&] { s.rows.showLines(1, 2); }},
        {"restoreTextCursor", [&] { s.rows.restoreTextCursor(); }},
        {"same cell", [&] { s.rows.setTextCursor(8, 9); }},
    };
    for (const Step& step : steps) {
        step.act();
        const auto marks = markedCells(s.kit.frame());
        ASSERT_EQ(marks.size(), 1u) << step.name;
        EXPECT_EQ(*marks.begin(), s.cursor()) << step.name;
        EXPECT_EQ(flaggedCells(s.kit.frame()), marks) << step.name;
    }
    EXPECT_TRUE(blankCellMarked(s.kit.frame(), 8, 9));

    s.rows.disableCursor();
    s.rows.disableCursor();
    EXPECT_TRUE(markedCells(s.kit.frame()).empty());
    EXPECT_TRUE(flaggedCells(s.kit.frame()).empty());
    s.rows.setTextCursor(2, 2);
    EXPECT_TRUE(markedCells(s.kit.frame()).empty());  // disabled: moves show nothing
}

TEST(CursorMark, LeavesTheCharacterAboveItInTheScreenLog) {
    ScreenFixture s;
    s.rows.setTextCursor(4, 4);
    s.rows.drawChars("k", 1);
    s.rows.enableCursor();
    EXPECT_EQ(s.rowText(4), "   k");
}

// The terminal shows text cells as characters, so it shows the mark as an underline: on the
// character the cursor stands on, and on a blank past the end of the text in the pen colour.
TEST(CursorMark, ShowsInTheTerminalAsTheCellUnderlined) {
    ScreenFixture s;
    s.rows.setTextCursor(4, 23);
    s.rows.drawChars("12  ", 4);
    s.rows.setTextCursor(5, 23);
    s.rows.enableCursor();
    const auto cell = [&](int column) {
        return composeTerminalCell(s.kit.frame(), column - 1, 22);
    };
    EXPECT_EQ(cell(5), (TerminalCell{U'2', kForeground, kBackground, true}));
    EXPECT_FALSE(cell(4).underline);
    s.rows.setTextCursor(6, 23);
    EXPECT_EQ(cell(6), (TerminalCell{U' ', kForeground, kBackground, true}));
    EXPECT_FALSE(cell(5).underline);
    s.rows.disableCursor();
    EXPECT_FALSE(cell(6).underline);
}

TEST(PressAnyKey, ClearsFromItsRowShowsThePromptAndPutsTheCursorBack) {
    ScreenFixture s;
    for (int row = 20; row <= 25; ++row) {
        s.rows.setTextCursor(1, row);
        s.rows.writeText("text", 4, false);
    }
    s.rows.setTextCursor(33, 21);
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    s.kit.penPosition(penX, penY);
    s.type("<F3>");  // any key, even one the editor would take as an answer key
    s.rows.pressAnyKey(25);
    EXPECT_EQ(s.rowText(24), "text");
    EXPECT_EQ(s.rowText(25), " Press any key to continue");
    EXPECT_EQ(s.cursor(), std::make_pair(33, 21));
    std::int16_t x = 0;
    std::int16_t y = 0;
    s.kit.penPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(penX, penY));
    // The key was taken: the next wait finds none.
    EXPECT_THROW(s.rows.pressAnyKey(25), KeysUsedUp);
}

TEST(PressAnyKey, ThePromptIsInThePenColourAndTheScreenLogSeesItWhileWaiting) {
    ScreenFixture s;
    std::string seen;
    s.kit.setKeyWaitObserver([&](const Framebuffer& frame) { seen = screenText(frame); });
    s.rows.setTextColour(14);
    s.type("x");
    s.rows.pressAnyKey(18);
    EXPECT_EQ(seen, std::string(17, '\n') + " Press any key to continue\n" + std::string(7, '\n'));
    EXPECT_EQ(s.kit.frame().cell(1, 17).pen, 14);
}

// On a 720 x 348 display the 25 rows of 13 pixels cover 325 pixel rows; the 23 below them are
// never drawn, whatever is written to the rows.
TEST(HerculesRows, TheRowsBelowRow25AreNeverDrawn) {
    ScreenFixture s(0x8);
    RecordWriter w(s.lines);
    for (int k = 1; k <= 20; ++k) w.text(std::string(81, 'W')).next();
    s.rows.openTextWindow(1);
    s.rows.showLines(1, 20);
    s.rows.showLines(1, 5);
    s.rows.setTextCursor(80, 25);
    s.rows.enableCursor();
    s.rows.clearRows(1, 25);
    s.rows.setTextCursor(80, 26);
    const Framebuffer& frame = s.kit.frame();
    for (int y = 325; y < 348; ++y)
        for (int x = 0; x < 720; ++x) ASSERT_EQ(frame.pixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(frame.pixel(719, 324), 1);
}

}  // namespace
}  // namespace hydral
