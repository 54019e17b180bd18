#pragma once
// The colours a palette index is shown in. Every display (window, terminal, PNG) goes through
// here, so the same framebuffer looks the same everywhere.
#include <array>
#include <cstdint>

namespace hydral {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour PC palette: index bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity
// (with colour 6 the usual brown rather than dark yellow).
inline constexpr std::array<Rgb, 16> kPcPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Light grey and the eight intensified colours count as light; black, the six dark colours and
// dark grey as dark. The default dialogue (15 on 1) thus stays white on black in two colours.
bool isLightColour(std::uint8_t index);

// The palette index a colour is actually shown as in a mode of `colours` colours:
// - 16 (or anything else): itself (index & 15);
// - 2: 15 (white) when light, 0 (black) otherwise;
// - 4: four grey levels that refine the 2-colour rule, so whatever is readable in two colours
//   stays readable: 0 black; the dark colours 1..6 and 8 dark grey (8); the light colours 7 and
//   9..14 light grey (7); 15 white.
std::uint8_t shownIndex(std::uint8_t index, int colours);

// The RGB a colour is shown in, the mode's colour rule applied.
Rgb shownColour(std::uint8_t index, int colours);

}  // namespace hydral
