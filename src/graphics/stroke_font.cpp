/*
 * Turns the bytes of a stroke font file into glyphs whose points are absolute pen positions in
 * font units. parseStrokeFont checks the header and the offset table, then hands each offset to
 * parseGlyph, which checks the record and passes its commands to parseStrokes. A failure at any
 * level rejects the whole font.
 */
#include "graphics/stroke_font.h"

#include <cstring>
#include <utility>

namespace hydral {
namespace {

constexpr char kMagic[4] = {'H', 'Y', 'F', 'N'};
constexpr std::uint8_t kVersion = 1;

std::int8_t asSigned(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte);
}

std::size_t readU16(const std::uint8_t* at) {
    return static_cast<std::size_t>(at[0]) | (static_cast<std::size_t>(at[1]) << 8);
}

// Nibble 8 means no movement, so 1 to 15 stand for -7 to +7.
int nibbleDelta(unsigned nibble) {
    return static_cast<int>(nibble) - 8;
}

// Decodes the stroke commands of one glyph; false if they are malformed.
bool parseStrokes(const std::uint8_t* at, std::size_t length, std::vector<StrokePoint>& points) {
    bool havePoint = false;
    int x = 0;
    int y = 0;
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t command = at[i];
        // These two commands contain zero nibbles themselves, so they must be recognised before
        // the short form below rejects such bytes.
        if (command == kStrokeMove || command == kStrokeDrawTo) {
            if (i + 2 >= length) return false;
            if (command == kStrokeDrawTo && !havePoint) return false;
            x = asSigned(at[i + 1]);
            y = asSigned(at[i + 2]);
            points.push_back({command == kStrokeDrawTo, static_cast<std::int8_t>(x),
                              static_cast<std::int8_t>(y)});
            havePoint = true;
            i += 3;
            continue;
        }
        const unsigned high = command >> 4;
        const unsigned low = command & 0x0Fu;
        if (high == 0 || low == 0 || !havePoint) return false;
        // Short draws add to the current position: after a move to (10, 20), byte 0x9A draws to
        // (11, 22).
        x += nibbleDelta(high);
        y += nibbleDelta(low);
        // The sum is kept in int and checked before narrowing, so a long run of short draws cannot
        // wrap round.
        if (x < -128 || x > 127 || y < -128 || y > 127) return false;
        points.push_back({true, static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)});
        ++i;
    }
    return true;
}

bool parseGlyph(const std::uint8_t* data, std::size_t size, std::size_t offset,
                StrokeGlyph& glyph) {
    // Comparing by subtraction avoids an overflow in offset plus header size; the first test
    // ensures that size - offset does not wrap.
    if (offset > size || size - offset < kStrokeGlyphHeaderSize) return false;
    const std::uint8_t* at = data + offset;
    glyph.left = asSigned(at[0]);
    glyph.right = asSigned(at[1]);
    if (glyph.right < glyph.left) return false;
    const std::size_t length = readU16(at + 2);
    if (size - offset - kStrokeGlyphHeaderSize < length) return false;
    return parseStrokes(at + kStrokeGlyphHeaderSize, length, glyph.points);
}

}  // namespace

const StrokeGlyph* StrokeFont::glyph(unsigned char code) const {
    // Signed arithmetic makes a code below firstCode negative instead of a huge index. The
    // returned pointer stays valid only while glyphs is unchanged.
    const int index = static_cast<int>(code) - firstCode;
    if (index < 0 || index >= static_cast<int>(glyphs.size())) return nullptr;
    return &glyphs[static_cast<std::size_t>(index)];
}

bool parseStrokeFont(const std::uint8_t* data, std::size_t size, StrokeFont& out) {
    if (data == nullptr || size < kStrokeHeaderSize) return false;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0 || data[4] != kVersion) return false;
    StrokeFont font;
    font.firstCode = data[5];
    const std::size_t count = data[6];
    font.cellWidth = data[7];
    font.top = asSigned(data[8]);
    font.baseline = asSigned(data[9]);
    font.bottom = asSigned(data[10]);
    // The last code must fit a byte: first code 32 with 224 glyphs ends at 255 and passes, while
    // 225 glyphs fail.
    if (count == 0 || font.cellWidth == 0 || font.firstCode + count - 1 > 255 ||
        font.top >= font.bottom)
        return false;
    if (size - kStrokeHeaderSize < 2 * count) return false;
    font.glyphs.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t offset = readU16(data + kStrokeHeaderSize + 2 * k);
        if (!parseGlyph(data, size, offset, font.glyphs[k])) return false;
    }
    // Everything was built in a local font, so out changes only once all glyphs have passed.
    out = std::move(font);
    return true;
}

}  // namespace hydral
