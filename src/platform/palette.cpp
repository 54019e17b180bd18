/*
 * Reduces a palette index to what a mode can show: shownColour looks up the index shownIndex
 * picks, and shownIndex relies on isLightColour for its 2- and 4-colour rules.
 */
#include "platform/palette.h"

namespace hydral {

namespace {
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kWhite = 15;
}  // namespace

bool isLightColour(std::uint8_t index) {
    const int colour = index & 15;
    return colour == kLightGrey || colour >= 9;
}

std::uint8_t shownIndex(std::uint8_t index, int colours) {
    // The mask keeps the lookup in shownColour within its 16 entries: 23 becomes 7.
    const auto colour = static_cast<std::uint8_t>(index & 15);
    if (colours == 2) return isLightColour(colour) ? kWhite : kBlack;
    if (colours == 4) {
        if (colour == kBlack || colour == kWhite) return colour;
        return isLightColour(colour) ? kLightGrey : kDarkGrey;
    }
    return colour;
}

Rgb shownColour(std::uint8_t index, int colours) {
    return kPcPalette[shownIndex(index, colours)];
}

}  // namespace hydral
