#pragma once
// The stroked title font: glyphs made of straight strokes, scaled to any text size.
//
// File format of "RomanTri.FNT" (ours; all multi-byte numbers little-endian, y grows downward):
//   offset  size  field
//   0       4     magic "HYFN"
//   4       1     format version, 1
//   5       1     code of the first glyph
//   6       1     glyph count N (at least 1; first + N - 1 at most 255)
//   7       1     width of the character cell in font units (at least 1)
//   8       1     top of the character cell, signed font units
//   9       1     baseline, signed font units
//   10      1     bottom of the character cell, signed font units (top < bottom)
//   11      2N    offset of each glyph record from the start of the file
// A glyph record:
//   +0      1     left edge, signed; +1  1  right edge, signed (right >= left; the advance)
//   +2      2     length L of the stroke commands in bytes
//   +4      L     stroke commands:
//                   0x80 x y  lift the pen and move to (x, y), each a signed byte
//                   0x00 x y  draw to (x, y)
//                   b         draw by (high nibble - 8, low nibble - 8), both nibbles 1..15
//                 Any other byte with a zero nibble is malformed, and so is drawing before the
//                 first move.
// setTextSize(w, h) scales the cell (width units across, bottom - top units down) to w by h
// pixels; a glyph's own advance (right - left) may be more or less than the cell width.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hydral {

struct StrokePoint {
    bool draw = false;  // false: the pen moves there lifted
    std::int8_t x = 0;
    std::int8_t y = 0;
};

struct StrokeGlyph {
    std::int8_t left = 0;
    std::int8_t right = 0;
    std::vector<StrokePoint> points;
};

struct StrokeFont {
    int firstCode = 0;
    int cellWidth = 1;
    int top = 0;
    int baseline = 0;
    int bottom = 0;
    std::vector<StrokeGlyph> glyphs;

    // nullptr for a code the font lacks.
    const StrokeGlyph* glyph(unsigned char code) const;
};

inline constexpr std::uint8_t kStrokeMove = 0x80;
inline constexpr std::uint8_t kStrokeDrawTo = 0x00;
inline constexpr std::size_t kStrokeHeaderSize = 11;
inline constexpr std::size_t kStrokeGlyphHeaderSize = 4;

// Decodes a font file held in memory. Every offset and length is checked against size: the file
// comes from outside the program. False (and out untouched) for anything malformed or truncated.
bool parseStrokeFont(const std::uint8_t* data, std::size_t size, StrokeFont& out);

}  // namespace hydral
