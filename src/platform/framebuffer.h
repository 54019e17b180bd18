#pragma once
// The one picture every display presents: palette indices per pixel, plus the characters the kit
// last drew in each text cell (so a terminal can show real text and a screen log can dump it).
#include <cstdint>
#include <vector>

namespace hydral {

// A character the built-in font drew into a cell, with the colours it was drawn in.
// ch == 0 means no character is recorded there (never drawn, or erased/filled over since).
struct TextCell {
    char ch = 0;
    std::uint8_t pen = 0;
    std::uint8_t background = 0;
    // A sliver of the cell is inverted over the character (the text cursor's mark): a display
    // that shows the character instead of the pixels must show the mark some other way.
    bool marked = false;
};

struct Framebuffer {
    int width = 0;
    int height = 0;
    int colours = 16;  // colours of the display mode: 2, 4 or 16
    // Palette index 0..15 of each pixel, row-major. Colours are stored as colour & 15 whatever
    // the mode; a 2-colour display shows light colours (7, 9..15) white and the rest black.
    std::vector<std::uint8_t> pixels;

    // The text grid the kit records characters in: cellWidth = width / 80,
    // cellHeight = height / 25, columns × rows cells, row-major.
    int cellWidth = 8;
    int cellHeight = 8;
    int columns = 80;
    int rows = 25;
    std::vector<TextCell> cells;

    void resize(int w, int h, int colourCount) {
        width = w;
        height = h;
        colours = colourCount;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        cellWidth = w / 80;
        cellHeight = h / 25;
        columns = cellWidth > 0 ? w / cellWidth : 0;
        rows = cellHeight > 0 ? h / cellHeight : 0;
        cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                     TextCell{});
    }
    std::uint8_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    const TextCell& cell(int column0, int row0) const {
        return cells[static_cast<std::size_t>(row0) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column0)];
    }
};

}  // namespace hydral
