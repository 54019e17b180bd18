/*
 * Checks how parseStrokeFont turns a packed byte image into a StrokeFont. Both tests start from
 * the same hand-built one-glyph image: one reads it back field by field, the other damages a fresh
 * copy per case and expects a refusal that leaves the output alone. The damage is addressed by
 * byte index, so the layout in oneGlyphFont and the case table have to change together.
 */
#include "graphics/stroke_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hydral {
namespace {

// A font of one glyph, 'A': cell 20 wide, top -12, baseline 9, bottom 16; the glyph from -8 to
// 8 moves to (-5, 9), draws to (0, -12) and then by (+5, +7) and (+0, +7) in nibbles.
std::vector<std::uint8_t> oneGlyphFont() {
    // A delta byte holds dx in the high nibble and dy in the low one, both stored plus 8: 0xDF is
    // 13 - 8 = 5 and 15 - 8 = 7. The stroke length 8 covers bytes 17 to 24, not the padding.
    return {
        'H',  'Y',  'F',  'N', 1, 'A', 1, 20, 0xF4, 9, 16,  // header
        13,   0,                                            // offset of glyph 'A'
        0xF8, 8,    8,    0,                                // left -8, right 8, 8 bytes of strokes
        0x80, 0xFB, 9,                                      // move to (-5, 9)
        0x00, 0,    0xF4,                                   // draw to (0, -12)
        0xDF, 0x8F,                                         // draw by (5, 7), by (0, 7)
        0x00, 0x00                                          // padding (outside the glyph)
    };
}

TEST(StrokeFontFile, DecodesHeaderGlyphsAndStrokes) {
    const std::vector<std::uint8_t> bytes = oneGlyphFont();
    StrokeFont font;
    ASSERT_TRUE(parseStrokeFont(bytes.data(), bytes.size(), font));
    EXPECT_EQ(font.firstCode, 'A');
    EXPECT_EQ(font.cellWidth, 20);
    EXPECT_EQ(font.top, -12);
    EXPECT_EQ(font.baseline, 9);
    EXPECT_EQ(font.bottom, 16);
    const StrokeGlyph* glyph = font.glyph('A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(font.glyph('B'), nullptr);
    EXPECT_EQ(font.glyph('@'), nullptr);
    EXPECT_EQ(glyph->left, -8);
    EXPECT_EQ(glyph->right, 8);
    ASSERT_EQ(glyph->points.size(), 4u);
    // Points come out absolute, with the deltas already added: (0, -12) plus (5, 7) is (5, -5),
    // and plus (0, 7) is (5, 2).
    const int expected[4][3] = {{0, -5, 9}, {1, 0, -12}, {1, 5, -5}, {1, 5, 2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(glyph->points[k].draw, expected[k][0] == 1) << k;
        EXPECT_EQ(glyph->points[k].x, expected[k][1]) << k;
        EXPECT_EQ(glyph->points[k].y, expected[k][2]) << k;
    }
}

TEST(StrokeFontFile, RefusesEveryMalformedOrTruncatedFile) {
    struct BadCase {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Top equal to bottom (16) is refused as well, and a stroke length of 2 ends inside the
    // three-byte move although the file itself goes on.
    const BadCase cases[] = {
        {"wrong magic", [](auto& b) { b[3] = 'X'; }},
        {"wrong version", [](auto& b) { b[4] = 2; }},
        {"no glyphs", [](auto& b) { b[6] = 0; }},
        {"codes past 255",
         [](auto& b) {
             b[5] = 255;
             b[6] = 2;
         }},
        {"cell of no width", [](auto& b) { b[7] = 0; }},
        {"top not above bottom", [](auto& b) { b[8] = 16; }},
        {"glyph offset past the end", [](auto& b) { b[11] = 200; }},
        {"right edge left of the left", [](auto& b) { b[14] = 0xF0; }},
        {"strokes longer than the file", [](auto& b) { b[15] = 40; }},
        {"drawing before the first move", [](auto& b) { b[17] = 0x00; }},
        {"a delta with a zero nibble", [](auto& b) { b[23] = 0xD0; }},
        {"a move cut off by the stroke length", [](auto& b) { b[15] = 2; }},
        {"header cut short", [](auto& b) { b.resize(10); }},
        {"offset table cut short", [](auto& b) { b.resize(12); }},
        {"glyph cut short", [](auto& b) { b.resize(20); }},
        {"empty", [](auto& b) { b.clear(); }},
    };
    for (const BadCase& c : cases) {
        std::vector<std::uint8_t> bytes = oneGlyphFont();
        c.spoil(bytes);
        StrokeFont font;
        // Differs from the 20 in the image, so a parser that stored fields before finding the
        // damage would overwrite it.
        font.cellWidth = 77;
        EXPECT_FALSE(parseStrokeFont(bytes.data(), bytes.size(), font)) << c.what;
        EXPECT_EQ(font.cellWidth, 77) << c.what << ": left untouched";
    }
    // A null pointer is refused even with a non-zero size.
    StrokeFont font;
    EXPECT_FALSE(parseStrokeFont(nullptr, 100, font));
}

}  // namespace
}  // namespace hydral
