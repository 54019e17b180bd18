#pragma once
// The kit's built-in fixed-width fonts: 256 glyphs, 8 pixels wide, one byte per pixel row with
// the leftmost pixel in the high bit. The glyph bytes are converted from the VGA console fonts at
// build time (tools/psf_to_cpp.cpp). Byte codes 32..126 are ASCII, 160..255 Latin-1; the codes
// the console font lacks show '?', and code 0 is blank.
#include <cstdint>

namespace hydral {

struct BitmapFont {
    int height = 0;                        // pixel rows per glyph: 8, 14 or 16
    const std::uint8_t* glyphs = nullptr;  // 256 * height bytes

    const std::uint8_t* glyph(std::uint8_t code) const { return glyphs + code * height; }
};

// The tallest built-in font not taller than cellHeight (the 8-row font when none fits).
const BitmapFont& builtinFontForCell(int cellHeight);

namespace generated {
extern const std::uint8_t kGlyphs8[256 * 8];
extern const std::uint8_t kGlyphs14[256 * 14];
extern const std::uint8_t kGlyphs16[256 * 16];
}  // namespace generated

}  // namespace hydral
