// parseNumber on arbitrary response lines: every number of the line is read in turn, as
// type-ahead and lists read them. The reading must move forward and end, and the whole-number
// result must be the value truncated toward zero (32000 beyond that magnitude, 0 for NaN).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dialogue/ask_response.h"
#include "fuzz_support.h"

namespace {

using hydral::fuzz::require;

std::int16_t expectedWhole(float value) {
    if (std::isnan(value)) return 0;
    if (std::fabs(value) > hydral::kWholeLimit) return 32000;
    return static_cast<std::int16_t>(std::trunc(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::ResponseLine line;
    line.fill(' ');
    for (std::size_t i = 0; i < size && i < line.size(); ++i) line[i] = static_cast<char>(data[i]);

    std::int16_t position = 1;
    int numbers = 0;
    while (position != 0) {
        const std::int16_t from = position;
        float value = 0.0f;
        std::int16_t whole = 0;
        const bool found = hydral::parseNumber(line, position, value, whole);
        require(position == 0 || (position > from && position <= 80),
                "the next number starts later in the line, or the line is used up");
        if (!found) require(value == 0.0f, "no number reads as 0");
        require(whole == expectedWhole(value), "whole is the value truncated and saturated");
        require(++numbers <= 80, "at most one number per character");
    }
    return 0;
}
