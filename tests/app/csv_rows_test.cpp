#include "app/csv_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace hydral {
namespace {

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
    };
    for (const Case& c : cases) EXPECT_EQ(shortestFloatText(c.value), c.text) << c.text;
    EXPECT_EQ(shortestFloatText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

int significantDigits(const std::string& text) {
    const std::string mantissa = text.substr(0, text.find('e'));
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return 1;
    int digits = 0;
    for (std::size_t i = first; i < mantissa.size(); ++i) digits += mantissa[i] != '.';
    return digits;
}

// Over floats of every magnitude: the text reads back exactly, and one significant digit fewer
// would not (below six %g drops the trailing zeros by itself).
TEST(ShortestFloatText, EveryFloatReadsBackAndOneDigitFewerWouldNot) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFF7FFFFFu);  // up to the largest finite
    for (int i = 0; i < 200000; ++i) {
        const float value = std::bit_cast<float>(bits(random));
        if (!std::isfinite(value)) continue;  // the negative NaNs inside the range
        const std::string text = shortestFloatText(value);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        const int digits = significantDigits(text);
        ASSERT_LE(digits, 9) << text;
        if (digits <= 6) continue;
        char fewer[320];  // the compiler cannot bound the digits
        std::snprintf(fewer, sizeof fewer, "%.*g", digits - 1, static_cast<double>(value));
        ASSERT_NE(std::strtof(fewer, nullptr), value) << text << " could be " << fewer;
    }
}

TEST(CsvRows, HeaderAndRowHaveTheBatchColumns) {
    std::string csv;
    appendCsvHeader(csv);
    ModelState state;
    for (int code = 1; code <= kVariableCount; ++code)
        state.V(code) = static_cast<float>(code) / 10.0f;
    RunSettings clock;
    clock.day = 3;
    clock.hour = 14;
    clock.minute = 5;
    appendCsvRow(csv, clock, kRestoredRowStatus, state);

    std::string header = "day,hour,minute,status";
    for (int code = 1; code <= kVariableCount; ++code) header += ",V" + std::to_string(code);
    std::string row = "3,14,5,3";
    for (int code = 1; code <= kVariableCount; ++code)
        row += "," + shortestFloatText(static_cast<float>(code) / 10.0f);
    EXPECT_EQ(csv, header + "\n" + row + "\n");
    EXPECT_NE(row.find(",0.1,0.2,0.3,"), std::string::npos) << row;
}

}  // namespace
}  // namespace hydral
