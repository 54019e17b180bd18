#pragma once
// Bounds that a changed value must lie in (whole numbers, inclusive), by code number.
#include <array>
#include <cstdint>

namespace hydral {

struct FactorLimit {
    std::int16_t lowest;
    std::int16_t highest;
};

// Codes 26..120 all share these bounds.
inline constexpr FactorLimit kOtherVariableLimit{-100, 16000};

// Entry n-1 holds the bounds of factor n (1..25).
inline constexpr std::array<FactorLimit, 25> kFactorLimits{{
    {0, 2000},  {0, 1000},  {-300, 1000}, {0, 1000},  {0, 1000},  {0, 30},    {0, 1000},
    {0, 1000},  {0, 1000},  {0, 10000},   {0, 100},   {0, 10000}, {-50, 300}, {0, 50},
    {0, 16000}, {0, 16000}, {0, 16000},   {0, 16000}, {0, 16000}, {0, 16000}, {0, 16000},
    {0, 16000}, {-50, 200}, {0, 16000},   {0, 16000},
}};

// The (lowest, highest) pair for any code 1..120.
constexpr FactorLimit factorLimits(int code) {
    return code >= 1 && code <= 25 ? kFactorLimits[static_cast<std::size_t>(code - 1)]
                                   : kOtherVariableLimit;
}

}  // namespace hydral
