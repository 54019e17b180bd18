/*
 * Picks a built-in font by comparing the cell height with the font heights from the tallest down;
 * a cell of 15 rows gets the 14-row font.
 */
#include "graphics/bitmap_font.h"

namespace hydral {

const BitmapFont& builtinFontForCell(int cellHeight) {
    static constexpr BitmapFont kFont16{16, generated::kGlyphs16};
    static constexpr BitmapFont kFont14{14, generated::kGlyphs14};
    static constexpr BitmapFont kFont8{8, generated::kGlyphs8};
    if (cellHeight >= kFont16.height) return kFont16;
    if (cellHeight >= kFont14.height) return kFont14;
    return kFont8;
}

}  // namespace hydral
