#include "app/shortest_float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/printf_float_text.h"

namespace hydral {
namespace {

float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

TEST(ShortestFloatText, WritesTheFewestDigitsThatReadBack) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},  // %.9g would write 0.100000001
        {93.04f, "93.04"},
        {1.0f / 3.0f, "0.33333334"},    // eight
        {1.0f / 24.0f, "0.041666668"},  // the hourly iteration interval, in days
        {108.484825f, "108.484825"},    // one of the floats that need all nine
        {123456.7f, "123456.7"},        // seven
        {16777216.0f, "16777216"},      // eight: 2^24, where the floats are a whole number apart
        {0.0f, "0"},
        {-0.0f, "-0"},
        {-2.5f, "-2.5"},
        {1e-5f, "1e-05"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.4013e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        // Six digits round up into a new leading digit: 9.99999975e-05 is 0.0001, still plain
        // decimals at exponent -4, and 99999.9531 would be 100000, which does not read back.
        {fromBits(0x38D1B717u), "0.0001"},
        {fromBits(0x47C34FFAu), "99999.95"},
        {1e6f, "1e+06"},          // six digits at exponent 6 are written with an exponent
        {1234567.0f, "1234567"},  // seven at exponent 6 are not
        {123456.5f, "123456.5"},
        {fromBits(0x3F800004u), "1.0000005"},
        {1e12f, "1e+12"},  // 999999995904: a power of ten only as six digits
        // The smallest normal float (its unit below is as fine as above) and the largest
        // subnormal one.
        {fromBits(0x00800000u), "1.1754944e-38"},
        {fromBits(0x007FFFFFu), "1.1754942e-38"},
        {fromBits(0x4B7FFFFFu), "16777215"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortestFloatText(c.value), c.text) << c.text;
    EXPECT_EQ(shortestFloatText(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestFloatText(-std::numeric_limits<float>::quiet_NaN()), "-nan");
}

int significantDigits(const std::string& text) {
    const std::string mantissa = text.substr(0, text.find('e'));
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return 1;
    int digits = 0;
    for (std::size_t i = first; i < mantissa.size(); ++i) digits += mantissa[i] != '.';
    return digits;
}

// Over random bit patterns, so every magnitude and sign: the text is the printf rule's, it reads
// back exactly, and one significant digit fewer would not (below six %g drops the trailing zeros
// by itself).
TEST(ShortestFloatText, EveryFloatReadsBackAndOneDigitFewerWouldNot) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 200000; ++i) {
        const float value = std::bit_cast<float>(bits(random));
        const std::string text = shortestFloatText(value);
        ASSERT_EQ(text, testing::printfFloatText(value));
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        const int digits = significantDigits(text);
        ASSERT_LE(digits, 9) << text;
        if (digits <= 6) continue;
        char fewer[320];  // the compiler cannot bound the digits
        std::snprintf(fewer, sizeof fewer, "%.*g", digits - 1, static_cast<double>(value));
        ASSERT_NE(std::strtof(fewer, nullptr), value) << text << " could be " << fewer;
    }
}

}  // namespace
}  // namespace hydral
