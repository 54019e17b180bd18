// Text: the built-in bitmap font drawn opaque in text cells, and the stroked font drawn as lines.
#include <array>
#include <cstring>

#include "graphics/bitmap_font.h"
#include "graphics/kit.h"
#include "graphics/kit_internal.h"

namespace hydral {

using kit_detail::clampCoordinate;
using kit_detail::roundDiv;

namespace {

constexpr int kGlyphWidth = 8;
constexpr unsigned char kMissingGlyph = '?';

// Where the text starts, given the pen and the text's width: left, centred or right-aligned.
std::int64_t alignedStart(std::int64_t pen, std::int64_t width, int alignH) {
    if (alignH == kAlignCentre) return pen - width / 2;
    if (alignH == kAlignRight) return pen - width;
    return pen;
}

}  // namespace

void Kit::drawString(const char* text) {
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    drawText(text, 0, static_cast<int>(std::min<std::size_t>(length, 32767)));
}

void Kit::drawText(const char* text, int first, int count) {
    if (text == nullptr || first < 0 || count <= 0) return;
    if (strokeFontCurrent_)
        drawStrokedText(text + first, count);
    else
        drawBuiltinText(text + first, count);
    restartDash();
    present(false);
}

// --- built-in font -----------------------------------------------------------------------
// A character owns a whole cell-sized box: the pen with baseline (or bottom) alignment is on the
// box's bottom pixel row. The glyph sits at the top of the box; the rows a taller cell has to
// spare stay in the background colour below it, where the cursor mark goes. A 9-pixel-wide cell
// gets the 8-pixel glyph and a background column.

void Kit::drawBuiltinText(const char* text, int count) {
    const std::int32_t cw = frame_.cellWidth;
    const std::int32_t ch = frame_.cellHeight;
    const std::int64_t width = std::int64_t{count} * cw;
    std::int64_t left = alignedStart(penAt_.x, width, alignH_);
    std::int64_t top = penAt_.y - ch + 1;
    if (alignV_ == kAlignMiddle) top = penAt_.y - ch / 2;
    if (alignV_ == kAlignTop) top = penAt_.y;
    for (int k = 0; k < count; ++k, left += cw) {
        if (left > frame_.width) break;  // the rest is off the right edge
        if (left + cw <= 0 || top + ch <= 0 || top >= frame_.height) continue;
        const auto x = static_cast<std::int32_t>(left);
        const auto y = static_cast<std::int32_t>(top);
        drawBuiltinChar(static_cast<std::uint8_t>(text[k]), x, y);
        recordCell(text[k], x, y);
    }
    setPen(penAt_.x + width, penAt_.y);
}

namespace {

// For each glyph row byte, the eight pixels it covers: 0xFF where the glyph sets the pixel (its
// high bit is the leftmost pixel), 0 elsewhere.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kRowMasks = [] {
    std::array<std::array<std::uint8_t, 8>, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned column = 0; column < 8; ++column)
            masks[bits][column] = (bits & (0x80u >> column)) ? 0xFF : 0x00;
    return masks;
}();

}  // namespace

// A cell eight pixels wide and wholly on the screen, the usual case: each pixel row is one
// eight-byte store of pen and background colours.
void Kit::drawGlyphRows(const std::uint8_t* rows, int glyphRows, std::int32_t left,
                        std::int32_t top) {
    const auto width = static_cast<std::size_t>(frame_.width);
    std::uint8_t* pixel = frame_.pixels.data() + static_cast<std::size_t>(top) * width +
                          static_cast<std::size_t>(left);
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
    const std::uint64_t pen = kEveryByte * pen_;
    const std::uint64_t background = kEveryByte * background_;
    for (int row = 0; row < frame_.cellHeight; ++row, pixel += width) {
        std::uint64_t mask = 0;
        if (row < glyphRows) std::memcpy(&mask, kRowMasks[rows[row]].data(), sizeof mask);
        const std::uint64_t colours = (pen & mask) | (background & ~mask);
        std::memcpy(pixel, &colours, sizeof colours);
    }
}

void Kit::drawBuiltinChar(std::uint8_t code, std::int32_t left, std::int32_t top) {
    const std::int32_t cw = frame_.cellWidth;
    const std::int32_t ch = frame_.cellHeight;
    const BitmapFont& font = builtinFontForCell(ch);
    const std::uint8_t* rows = font.glyph(code);
    const int glyphRows = std::min(font.height, ch);
    const int glyphColumns = std::min(kGlyphWidth, cw);
    const bool inside =
        left >= 0 && top >= 0 && left + cw <= frame_.width && top + ch <= frame_.height;
    if (inside && cw == kGlyphWidth) {
        drawGlyphRows(rows, glyphRows, left, top);
        return;
    }
    paintBox({left, top, left + cw - 1, top + ch - 1}, background_);
    for (int row = 0; row < glyphRows; ++row) {
        const unsigned bits = rows[row];
        if (bits == 0) continue;
        for (int column = 0; column < glyphColumns; ++column)
            if (bits & (0x80u >> column)) plot(left + column, top + row, pen_);
    }
}

// The character is remembered in the cell nearest to its box, so text drawn off the grid still
// shows in the screen log.
void Kit::recordCell(char ch, std::int32_t left, std::int32_t top) {
    if (frame_.cellWidth <= 0 || frame_.cellHeight <= 0) return;
    const std::int64_t column = roundDiv(left, frame_.cellWidth);
    const std::int64_t row = roundDiv(top, frame_.cellHeight);
    if (column < 0 || row < 0 || column >= frame_.columns || row >= frame_.rows) return;
    TextCell& cell =
        frame_.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame_.columns) +
                     static_cast<std::size_t>(column)];
    cell = {ch, pen_, background_};
}

// --- stroked font ------------------------------------------------------------------------
// Font units scale to pixels by the text size over the font's cell: width over the cell width
// across, height over the cell height down. With virtual coordinates on, the text size is in
// virtual pixels and scales with them. Strokes are solid lines in the pen colour; nothing is
// painted behind them.

void Kit::drawStrokedText(const char* text, int count) {
    const StrokeFont& font = strokeFont_;
    std::int64_t numX = textWidth_;
    std::int64_t numY = textHeight_;
    std::int64_t denX = font.cellWidth;
    std::int64_t denY = font.bottom - font.top;
    if (virtualOn_) {
        numX *= screenMaxX();
        denX *= std::int64_t{virtual_.right} - virtual_.left;
        numY *= screenMaxY();
        denY *= std::int64_t{virtual_.bottom} - virtual_.top;
    }
    // Everything below is in doubled font units, so the middle of the cell is a whole number.
    std::int64_t widthUnits = 0;
    for (int k = 0; k < count; ++k) {
        const StrokeGlyph* glyph = font.glyph(static_cast<unsigned char>(text[k]));
        if (glyph == nullptr) glyph = font.glyph(kMissingGlyph);
        if (glyph != nullptr) widthUnits += glyph->right - glyph->left;
    }
    std::int64_t reference = 2 * font.baseline;
    if (alignV_ == kAlignBottom) reference = 2 * font.bottom;
    if (alignV_ == kAlignMiddle) reference = font.top + font.bottom;
    if (alignV_ == kAlignTop) reference = 2 * font.top;
    const std::int64_t startUnits = alignedStart(0, 2 * widthUnits, alignH_);

    std::int64_t cursorUnits = startUnits;
    for (int k = 0; k < count; ++k) {
        const StrokeGlyph* glyph = font.glyph(static_cast<unsigned char>(text[k]));
        if (glyph == nullptr) glyph = font.glyph(kMissingGlyph);
        if (glyph == nullptr) continue;
        Point last{};
        for (const StrokePoint& point : glyph->points) {
            const std::int64_t ux = cursorUnits + 2 * (point.x - glyph->left);
            const std::int64_t uy = 2 * point.y - reference;
            const Point at{clampCoordinate(penAt_.x + roundDiv(ux * numX, 2 * denX)),
                           clampCoordinate(penAt_.y + roundDiv(uy * numY, 2 * denY))};
            if (point.draw) drawSolidLine(last, at);
            last = at;
        }
        cursorUnits += 2 * (glyph->right - glyph->left);
    }
    setPen(penAt_.x + roundDiv(widthUnits * numX, denX), penAt_.y);
}

}  // namespace hydral
