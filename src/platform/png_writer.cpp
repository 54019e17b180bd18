/*
 * Converts a framebuffer of palette indices to RGB bytes and makes either a PNG or a checksum from
 * them. Both start from frameRgb, so the checksum follows the colours shown and does not depend on
 * the compression. writePng encodes in memory before it opens the file, so a failed encoding
 * leaves an existing file at that path untouched. Without HYDRAL_HAVE_PNG the encoder only reports
 * an error, while the checksum still works.
 */
#include "platform/png_writer.h"

#ifdef HYDRAL_HAVE_PNG
#include <png.h>
#endif

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/palette.h"
#include "platform/quoted_argument.h"

namespace hydral {

namespace {

// The published 64-bit FNV constants; changing either one changes the checksums.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

bool frameIsUsable(const Framebuffer& frame) {
    // The signs are tested before the casts, where a negative size would become huge. The pixel
    // count must match exactly because encodePng points its rows into the buffer by width and
    // height: 640 by 350 needs 224000 pixels.
    return frame.width > 0 && frame.height > 0 &&
           frame.pixels.size() ==
               static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

#ifdef HYDRAL_HAVE_PNG
constexpr int kCompressionLevel = 6;

// What libpng hands back: the bytes, and its error text if it gives up.
struct PngSink {
    // Not owned, and must be set before encodeRows runs, since appendBytes writes through it.
    std::vector<std::uint8_t>* bytes = nullptr;
    // Starts empty, and still being empty after a failure means libpng gave no text.
    char message[200] = {};
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    // libpng requires that its error handler does not return. The jump lands at the setjmp in
    // encodeRows, which frees the structs.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything libpng may jump out of lives here, with no C++ object that needs unwinding created
// after setjmp: the rows are prepared by the caller.
bool encodeRows(int width, int height, std::vector<png_bytep>& rows, PngSink& sink) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, ignoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Reached a second time, with the value 1, when onPngError jumps. png and info are not changed
    // after this point, so both still hold valid pointers for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Must precede png_write_png, since libpng's default output expects a C file.
    png_set_write_fn(png, &sink, appendBytes, flushNothing);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // Stores only the pointers, so the rows and the pixels behind them must live until
    // png_write_png returns.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
#endif

void hashBytes(std::uint64_t& hash, const std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // XOR first and multiply second is the FNV-1a order. The unsigned product wraps modulo
        // 2^64, as the hash intends.
        hash ^= data[i];
        hash *= kFnvPrime;
    }
}

void hashWord(std::uint64_t& hash, std::uint32_t word) {
    // Highest byte first, whatever the machine's own byte order, so the checksum is the same
    // everywhere: 640 becomes 00 00 02 80.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
        static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    hashBytes(hash, bytes, sizeof bytes);
}

}  // namespace

std::vector<std::uint8_t> frameRgb(const Framebuffer& frame) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (const std::uint8_t index : frame.pixels) {
        const Rgb colour = shownColour(index, frame.colours);
        rgb.push_back(colour.r);
        rgb.push_back(colour.g);
        rgb.push_back(colour.b);
    }
    return rgb;
}

bool encodePng(const Framebuffer& frame, std::vector<std::uint8_t>& png, std::string& error) {
    if (!frameIsUsable(frame)) {
        error = "there is no picture to save";
        return false;
    }
#ifdef HYDRAL_HAVE_PNG
    std::vector<std::uint8_t> rgb = frameRgb(frame);
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    const std::size_t stride = static_cast<std::size_t>(frame.width) * 3;
    // Each row starts stride bytes after the one before. At width 640 the stride is 1920, so row 2
    // starts at byte 3840. rgb must not be resized from here on, or the pointers would dangle.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * stride;
    png.clear();
    PngSink sink;
    sink.bytes = &png;
    if (encodeRows(frame.width, frame.height, rows, sink)) return true;
    error = std::string("cannot encode the picture: ") +
            (sink.message[0] != '\0' ? sink.message : "out of memory");
    return false;
#else
    // The web page saves its pictures with the browser's own encoder, from the same pixels.
    png.clear();
    error = "this build has no PNG encoder";
    return false;
#endif
}

bool writePng(const Framebuffer& frame, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> png;
    if (!encodePng(frame, png, error)) {
        error = "cannot write screenshot " + quotedArgument(path) + ": " + error;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write screenshot " + quotedArgument(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Saved at once because fclose may overwrite errno.
    const int writeErrno = errno;
    // The file is closed even after a failed write. The result counts too, because buffered bytes
    // may reach the disk only here, and a full disk can show up this late.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = "cannot write screenshot " + quotedArgument(path) + ": " +
            std::strerror(written ? errno : writeErrno);
    return false;
}

bool writePng(const Framebuffer& frame, const std::string& path) {
    std::string ignored;
    return writePng(frame, path, ignored);
}

std::string pngChecksum(const Framebuffer& frame) {
    std::uint64_t hash = kFnvOffset;
    // The size goes in first, so 320 by 400 and 640 by 200 frames with the same 128000 pixels get
    // different checksums.
    hashWord(hash, static_cast<std::uint32_t>(frame.width));
    hashWord(hash, static_cast<std::uint32_t>(frame.height));
    const std::vector<std::uint8_t> rgb = frameRgb(frame);
    hashBytes(hash, rgb.data(), rgb.size());
    // Room for 16 hex digits and the terminator; leading zeros keep the length fixed.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace hydral
