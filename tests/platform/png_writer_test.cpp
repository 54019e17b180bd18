/*
 * Checks the PNG encoder by decoding its output with libpng and comparing pixels, raw bytes, files
 * and checksums. colourBars builds a frame in which all sixteen colour indices occur, encodePng
 * turns it into bytes in memory, and decode reads these back as 8-bit RGB. The file test holds
 * writePng's output against encodePng's bytes, so a correct encoding carries over to the file. The
 * checksum tests use pngChecksum alone and decode nothing.
 */
#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/palette.h"

namespace hydral {
namespace {

// A small frame with every colour in it, so the palette and the colour rule are both visible.
Framebuffer colourBars(int colours) {
    Framebuffer frame;
    frame.resize(32, 6, colours);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Each index spans two pixels and each row shifts the pattern by one: x = 9, y = 3
            // gives (4 + 3) & 15 = 7. In row 0 index c therefore starts at x = 2c. The indices run
            // to 15 even when the frame is set to two colours.
            frame.pixels[static_cast<std::size_t>(y * frame.width + x)] =
                static_cast<std::uint8_t>((x / 2 + y) & 15);
        }
    }
    return frame;
}

// The defaults double as the failure result: colourType -1, sizes 0 and no rgb bytes. On success
// rgb holds three bytes a pixel, row after row without padding.
struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<std::uint8_t> rgb;
};

DecodedPng decode(const std::vector<std::uint8_t>& bytes) {
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    out.width = image.width;
    out.height = image.height;
    // Until image.format is overwritten below it describes the file, so both values must be taken
    // from it first. They come from flags: a file with colour counts as RGB, and one that is not
    // 16-bit counts as 8.
    out.colourType = (image.format & PNG_FORMAT_FLAG_COLOR) ? PNG_COLOR_TYPE_RGB : -1;
    out.bitDepth = (image.format & PNG_FORMAT_FLAG_LINEAR) ? 16 : 8;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format just set: 32 by 6 pixels of three bytes make 576. The row
    // stride of 0 in the next call asks for tightly packed rows.
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) out.rgb.clear();
    return out;
}

TEST(PngWriter, DecodesBackToThePaletteColours) {
    const Framebuffer frame = colourBars(16);
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(encodePng(frame, png, error)) << error;
    const DecodedPng decoded = decode(png);
    EXPECT_EQ(decoded.width, 32u);
    EXPECT_EQ(decoded.height, 6u);
    EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(decoded.bitDepth, 8);
    // Fatal on purpose: the loops below index rgb without a check of their own.
    ASSERT_EQ(decoded.rgb.size(), 32u * 6u * 3u);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Rgb expected = kPcPalette[frame.pixel(x, y)];
            // Pixel 1 of row 1 starts at byte (32 + 1) * 3 = 99.
            const std::size_t at = static_cast<std::size_t>((y * frame.width + x) * 3);
            ASSERT_EQ(decoded.rgb[at], expected.r) << x << "," << y;
            ASSERT_EQ(decoded.rgb[at + 1], expected.g) << x << "," << y;
            ASSERT_EQ(decoded.rgb[at + 2], expected.b) << x << "," << y;
        }
    }
}

TEST(PngWriter, TwoColourModeShowsLightColoursWhite) {
    const DecodedPng decoded = [] {
        std::vector<std::uint8_t> png;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // must return a DecodedPng.
        EXPECT_TRUE(encodePng(colourBars(2), png, error)) << error;
        return decode(png);
    }();
    ASSERT_FALSE(decoded.rgb.empty());
    for (int colour = 0; colour < 16; ++colour) {
        const std::size_t at = static_cast<std::size_t>(colour * 2 * 3);  // row 0, x = 2 * colour
        // Index 8 is the exception in the middle: 7 and 9 to 15 turn white, while 0 to 6 and 8
        // turn black.
        const bool light = colour == 7 || colour >= 9;
        EXPECT_EQ(decoded.rgb[at], light ? 0xFF : 0x00) << "colour " << colour;
    }
}

TEST(PngWriter, SameFrameGivesSameBytesAndNoTimeChunk) {
    const Framebuffer frame = colourBars(16);
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    std::string error;
    ASSERT_TRUE(encodePng(frame, first, error));
    ASSERT_TRUE(encodePng(frame, second, error));
    EXPECT_EQ(first, second);
    const std::string bytes(first.begin(), first.end());
    // Chunk names stand in a PNG as plain ASCII, so a search of the raw bytes finds them. The
    // comparison above could miss a time stamp when both encodings fall within the same second.
    EXPECT_EQ(bytes.find("tIME"), std::string::npos);
    EXPECT_EQ(bytes.find("tEXt"), std::string::npos);
}

TEST(PngWriter, WritesFileAndReportsBadPath) {
    const Framebuffer frame = colourBars(16);
    const std::string path = ::testing::TempDir() + "hydral_png_writer_test.png";
    std::string error;
    ASSERT_TRUE(writePng(frame, path, error)) << error;
    std::ifstream file(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator, so the whole file is read.
    const std::vector<std::uint8_t> onDisk{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::uint8_t> inMemory;
    ASSERT_TRUE(encodePng(frame, inMemory, error));
    EXPECT_EQ(onDisk, inMemory);
    std::remove(path.c_str());

    EXPECT_FALSE(writePng(frame, "/nonexistent-dir/shot.png", error));
    // rfind with position 0 can match only at the start. The system's reason after the colon is
    // left open.
    EXPECT_EQ(error.rfind("cannot write screenshot '/nonexistent-dir/shot.png': ", 0), 0u) << error;
    // The same path was writable above, so this refusal comes from the empty frame.
    EXPECT_FALSE(writePng(Framebuffer{}, path, error));
    EXPECT_NE(error.find("no picture"), std::string::npos) << error;
}

TEST(PngChecksum, FollowsThePictureNotTheStorage) {
    Framebuffer frame = colourBars(16);
    const std::string original = pngChecksum(frame);
    EXPECT_EQ(original.size(), 16u);
    EXPECT_EQ(pngChecksum(frame), original);

    Framebuffer changed = frame;
    // Pixel 100 is x = 4, y = 3 with index 5; flipping the lowest bit makes it 4, another palette
    // colour.
    changed.pixels[100] ^= 1;
    EXPECT_NE(pngChecksum(changed), original);

    // Index 9 and 15 both show white in two colours: the same picture, the same checksum.
    Framebuffer twoA;
    twoA.resize(4, 4, 2);
    // Copied before either pixel is set, so the two frames differ in pixel 5 alone.
    Framebuffer twoB = twoA;
    twoA.pixels[5] = 9;
    twoB.pixels[5] = 15;
    EXPECT_EQ(pngChecksum(twoA), pngChecksum(twoB));

    // Same pixels, another shape.
    Framebuffer wide;
    wide.resize(8, 2, 2);
    EXPECT_NE(pngChecksum(wide), pngChecksum(twoA));
}

TEST(PngChecksum, KnownValueOfABlackPixel) {
    Framebuffer frame;
    // A fixed value catches a change of the hash itself, which comparing checksums with each other
    // cannot. It relies on resize leaving the pixel at index 0.
    frame.resize(1, 1, 16);
    // FNV-1a 64 of 00000001 00000001 000000, computed independently.
    EXPECT_EQ(pngChecksum(frame), "4985b1db4edf7f07");
}

}  // namespace
}  // namespace hydral
