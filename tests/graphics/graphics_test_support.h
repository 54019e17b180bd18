#pragma once
// Small helpers shared by the graphics tests: a kit over the headless display, a made-up
// environment, and pixel counting.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/headless_display.h"

namespace hydral::testing {

inline const std::string kBuildAppDir = std::string(HYDRAL_BUILD_DIR) + "/src/app";
inline const std::string kTestDir = HYDRAL_TEST_DIR;

// An environment holding exactly the given variables.
inline EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
    return
        [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
}

inline KeyInput key(char c) {
    return {InputKind::Key, {static_cast<std::uint8_t>(c), 0}};
}

inline int countPixels(const Framebuffer& frame, std::uint8_t colour) {
    int n = 0;
    for (std::uint8_t p : frame.pixels) n += p == colour;
    return n;
}

inline int countPixelsInRow(const Framebuffer& frame, int y, std::uint8_t colour) {
    int n = 0;
    for (int x = 0; x < frame.width; ++x) n += frame.pixel(x, y) == colour;
    return n;
}

// The smallest box holding every pixel of a colour; left > right when there is none.
struct PixelBounds {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

inline PixelBounds boundsOf(const Framebuffer& frame, std::uint8_t colour) {
    PixelBounds b;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.pixel(x, y) != colour) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
    }
    return b;
}

// Pixels x0..x1 of row y as '#' (the colour) and '.' (anything else).
inline std::string rowPattern(const Framebuffer& frame, int y, int x0, int x1,
                              std::uint8_t colour) {
    std::string out;
    for (int x = x0; x <= x1; ++x) out += frame.pixel(x, y) == colour ? '#' : '.';
    return out;
}

// A kit over the headless display, in a mode, with the screen black and the pen white.
struct KitFixture {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    explicit KitFixture(int mode = 0x232) { kit.initDisplay(-mode); }
};

}  // namespace hydral::testing
