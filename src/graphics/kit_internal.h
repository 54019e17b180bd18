#pragma once
// Integer helpers shared by the kit's source files.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace hydral::kit_detail {

// Floor of n / d for any signs (d != 0).
inline std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// n / d rounded to the nearest integer, halves upward; 0 when d is 0 (a degenerate scale).
inline std::int64_t roundDiv(std::int64_t n, std::int64_t d) {
    if (d == 0) return 0;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return floorDiv(2 * n + d, 2 * d);
}

// Pixel coordinates are 16-bit: whatever arithmetic produced a coordinate, it is kept in range.
inline std::int32_t clampCoordinate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace hydral::kit_detail
