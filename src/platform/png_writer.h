#pragma once
// Pictures of the framebuffer: PNG files (8-bit RGB, the mode's colour rule applied, one image
// pixel per framebuffer pixel) and a checksum of the picture for golden tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace hydral {

// The frame as RGB bytes, row by row, top row first, 3 bytes per pixel.
std::vector<std::uint8_t> frameRgb(const Framebuffer& frame);

// The PNG file of the frame. The bytes depend only on the frame (and the zlib build): no time,
// text or gamma chunks, fixed compression settings. False (with a message) for an empty frame.
bool encodePng(const Framebuffer& frame, std::vector<std::uint8_t>& png, std::string& error);

// Writes the PNG to path. On failure, error is a one-line message naming the file.
bool writePng(const Framebuffer& frame, const std::string& path, std::string& error);
bool writePng(const Framebuffer& frame, const std::string& path);

// A checksum of the picture a PNG of the frame shows, stable across zlib versions: 64-bit FNV-1a
// over width and height (4 bytes each, big-endian) and then frameRgb(frame), written as 16
// lower-case hexadecimal digits.
std::string pngChecksum(const Framebuffer& frame);

}  // namespace hydral
