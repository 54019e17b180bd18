#pragma once
// Text on the charts: short labels composed with the record formatting and drawn at the pen with
// the world routines. Text is drawn opaque, so blanks erase what stood there before.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "graphics/world.h"
#include "screen/record_format.h"

namespace hydral {

// A label of exactly N characters, composed through its writer (blank where nothing is written).
template <std::size_t N>
struct LabelText {
    std::array<char, N> chars{};
    RecordWriter writer{std::span<char>(chars), static_cast<int>(N)};
};

inline void drawText(World& w, std::string_view text) {
    drawLabel(w, text.data(), static_cast<int>(text.size()));
}

template <std::size_t N>
void drawText(World& w, const LabelText<N>& text) {
    drawLabel(w, text.chars.data(), static_cast<int>(N));
}

// N blanks at the pen, over what an earlier page or graph wrote there.
template <int N>
void drawBlanks(World& w) {
    static constexpr std::array<char, N> kBlanks = [] {
        std::array<char, N> blanks{};
        blanks.fill(' ');
        return blanks;
    }();
    drawLabel(w, kBlanks.data(), N);
}

}  // namespace hydral
