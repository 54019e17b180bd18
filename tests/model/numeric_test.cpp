/*
 * Checks that float to integer conversion drops the fraction, holds out-of-range values at the
 * nearest limit and turns NaN into 0.
 */
#include "model/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace hydral {
namespace {

TEST(TruncSaturate, TruncatesTowardZeroAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::int16_t expected;
    };
    // Both ends are tried just inside and far outside: 32767.9 truncates to 32767 by itself, while
    // 40000 has to be held there.
    for (const Case& c :
         {Case{122.99f, 122}, Case{-0.7f, 0}, Case{-1.5f, -1}, Case{0.0f, 0}, Case{32767.9f, 32767},
          Case{40000.0f, 32767}, Case{-32768.9f, -32768}, Case{-1.0e9f, -32768}, Case{inf, 32767},
          Case{-inf, -32768}, Case{nan, 0}}) {
        EXPECT_EQ(toInt16(c.value), c.expected) << c.value;
    }
    // 2^31 - 1 is not a float: the nearest float is 2^31, one above the largest value.
    EXPECT_EQ(toInt32(2147483647.0f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toInt32(-3.0e9f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(toInt32(-123456.7f), -123456);
    EXPECT_EQ(toInt32(nan), 0);
}

}  // namespace
}  // namespace hydral
