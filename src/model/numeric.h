#pragma once
// The one way a float becomes an integer in this program: truncation toward zero, saturated at
// the limits of the target type, NaN giving 0. A plain cast of an out-of-range float is undefined
// behaviour, and the model produces such values as soon as a user types nonsense factors.
#include <cmath>
#include <cstdint>
#include <limits>

namespace hydral {

template <typename Int>
constexpr Int truncSaturate(double value) {
    static_assert(std::numeric_limits<Int>::is_integer);
    if (std::isnan(value)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= lo) return std::numeric_limits<Int>::min();
    if (value >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

inline std::int16_t toInt16(double value) {
    return truncSaturate<std::int16_t>(value);
}
inline std::int32_t toInt32(double value) {
    return truncSaturate<std::int32_t>(value);
}

}  // namespace hydral
