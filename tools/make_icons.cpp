// Draws the program's icon with its own kit, headless, and writes it at every size asked for:
//   hydral_make_icons OUTPUT_FOLDER SIZE...   ->  OUTPUT_FOLDER/SIZExSIZE/apps/hydral.png
// The picture is the three body-fluid compartments as bars on a baseline. Every shape lies on a
// grid of 16 x 16 cells, so each size is sampled at its pixels' centres without losing a bar.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/kit.h"
#include "platform/framebuffer.h"
#include "platform/headless_display.h"
#include "platform/key_chain.h"
#include "platform/png_writer.h"

namespace {

using hydral::Kit;
using hydral::Rect;

constexpr int kVgaMode = 0x232;  // 640 x 480 in 16 colours
constexpr int kGrid = 16;
constexpr int kCell = 30;                 // pixels of one grid cell at full size
constexpr int kSide = kGrid * kCell;      // the icon's square, 480 pixels
constexpr int kLeft = (640 - kSide) / 2;  // centred across the screen
constexpr int kBlack = 0, kBlue = 1, kLightBlue = 9, kLightCyan = 11, kLightRed = 12, kWhite = 15;

// Cells [left, right) x [top, bottom) of the grid, in the pen colour.
void fillCells(Kit& kit, int colour, int left, int top, int right, int bottom) {
    kit.setPenColour(colour);
    const auto at = [](int cells, int origin) {
        return static_cast<std::int16_t>(origin + cells * kCell);
    };
    kit.fillRect(Rect{at(left, kLeft), at(top, 0), static_cast<std::int16_t>(at(right, kLeft) - 1),
                      static_cast<std::int16_t>(at(bottom, 0) - 1)},
                 1);
}

void drawIcon(Kit& kit) {
    fillCells(kit, kBlack, 0, 0, kGrid, kGrid);
    fillCells(kit, kBlue, 1, 1, 15, 15);
    fillCells(kit, kLightCyan, 3, 5, 5, 13);    // the cells' water, the most of it
    fillCells(kit, kLightBlue, 7, 8, 9, 13);    // the interstitial fluid
    fillCells(kit, kLightRed, 11, 10, 13, 13);  // the plasma
    fillCells(kit, kWhite, 2, 13, 14, 14);
}

// The square at the given size, each pixel the colour at the centre of its share of the square.
hydral::Framebuffer sampled(const hydral::Framebuffer& frame, int size) {
    hydral::Framebuffer icon;
    icon.resize(size, size, frame.colours);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int sx = kLeft + (2 * x + 1) * kSide / (2 * size);
            const int sy = (2 * y + 1) * kSide / (2 * size);
            icon.pixels[static_cast<std::size_t>(y * size + x)] = frame.pixel(sx, sy);
        }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hydral_make_icons OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    hydral::HeadlessDisplay display;
    hydral::KeyChain keys(display);
    Kit kit(display, keys);
    if (!kit.initDisplay(-kVgaMode)) {
        std::fprintf(stderr, "hydral_make_icons: the kit has no 640 x 480 mode\n");
        return 1;
    }
    drawIcon(kit);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "hydral_make_icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / sizeName / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string error;
        if (ec || !hydral::writePng(sampled(kit.frame(), size), (folder / "hydral.png").string(),
                                    error)) {
            std::fprintf(stderr, "hydral_make_icons: %s\n",
                         ec ? ec.message().c_str() : error.c_str());
            return 1;
        }
    }
    return 0;
}
