#pragma once
// A text screen over the headless display, started as the program starts it, and ways to read
// back what it shows: the text of a row, the cells under a cursor mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/key_script.h"
#include "platform/screen_log.h"
#include "support/headless_screen.h"

namespace hydral::testing {

// What a wait for one key more than the script holds throws: the headless display's interrupt.
using KeysUsedUp = Interrupted;

struct ScreenFixture : HeadlessScreen {
    explicit ScreenFixture(int mode = 0x230) : HeadlessScreen(mode) {}

    void type(const std::string& script) {
        std::deque<KeyInput> keys;
        KeyScriptError error;
        ASSERT_TRUE(parseKeyScript(script, keys, error)) << error.message;
        kit.keys().setScript(std::move(keys));
    }

    // Row r (1..25) as the screen log shows it: trailing blanks removed.
    std::string rowText(int row) const {
        std::istringstream all(screenText(kit.frame()));
        std::string line;
        for (int r = 1; r <= row; ++r) std::getline(all, line);
        return line;
    }

    std::pair<int, int> cursor() const { return {screen.cursorColumn, screen.cursorRow}; }
};

// The cells (column, row) of the text area in which some pixel is neither the background nor the
// pen colour: with white on blue, an inverted pixel is 14 or 0. That is where cursor marks are.
inline std::set<std::pair<int, int>> markedCells(const Framebuffer& frame) {
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < frame.cellHeight * 25; ++y)
        for (int x = 0; x < frame.cellWidth * 80; ++x) {
            const std::uint8_t p = frame.pixel(x, y);
            if (p != kBackground && p != kForeground)
                cells.insert({x / frame.cellWidth + 1, y / frame.cellHeight + 1});
        }
    return cells;
}

// The cells (column, row) whose record says the cursor mark stands in them: what a display that
// shows characters rather than pixels goes by.
inline std::set<std::pair<int, int>> flaggedCells(const Framebuffer& frame) {
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < frame.rows; ++row)
        for (int column = 0; column < frame.columns; ++column)
            if (frame.cell(column, row).marked) cells.insert({column + 1, row + 1});
    return cells;
}

// Whether the mark of a blank cell is complete: exactly its bottom eighth inverted, the rest of
// the cell background.
inline bool blankCellMarked(const Framebuffer& frame, int column, int row) {
    const int cw = frame.cellWidth;
    const int ch = frame.cellHeight;
    const int markTop = (row - 1) * ch + (7 * ch) / 8;
    for (int y = (row - 1) * ch; y < row * ch; ++y)
        for (int x = (column - 1) * cw; x < column * cw; ++x) {
            const int expected = y >= markTop ? (kBackground ^ 15) : kBackground;
            if (frame.pixel(x, y) != expected) return false;
        }
    return true;
}

}  // namespace hydral::testing
