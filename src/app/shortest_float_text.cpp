#include "app/shortest_float_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hydral {

namespace {

using Wide = unsigned __int128;

constexpr int kFewestDigits = 6;  // below this %g already drops the trailing zeros
constexpr int kMostDigits = 9;    // enough for every float

// A value is scaled by a power of ten that leaves 11 or 12 digits before the point: more than
// the 9 a text may have, so every candidate rounding is decided by the cut-off digits and by
// whether anything was cut below them.
constexpr int kDigitsBeyondTheExponent = 10;

// 5^t exactly; 5^55 is the largest power of five below 2^128, and a float never needs more.
constexpr int kLargestPowerOfFive = 55;
constexpr std::array<Wide, kLargestPowerOfFive + 1> kPowersOfFive = [] {
    std::array<Wide, kLargestPowerOfFive + 1> powers{};
    Wide power = 1;
    for (Wide& p : powers) {
        p = power;
        power *= 5;
    }
    return powers;
}();

constexpr std::array<std::uint64_t, 14> kPowersOfTen = [] {
    std::array<std::uint64_t, 14> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// A non-negative rational cut to a whole number, and whether nothing was cut off.
struct Scaled {
    std::uint64_t whole = 0;
    bool exact = false;
};

// significand × 2^binary × 10^-decimal for a significand below 2^27, the result below 2^40.
Scaled scaled(std::uint64_t significand, int binary, int decimal) {
    if (decimal > 0) {
        // A value this large (10^11 and more) is a whole number whose binary exponent grows
        // faster than its decimal one, so 2^(binary - decimal) is whole and the numerator stays
        // below 2^101: significand × 2^(binary - decimal) / 5^decimal.
        const Wide numerator = static_cast<Wide>(significand) << (binary - decimal);
        const Wide divisor = kPowersOfFive[static_cast<std::size_t>(decimal)];
        return {static_cast<std::uint64_t>(numerator / divisor), numerator % divisor == 0};
    }
    // significand × 5^t × 2^(binary + t), the product in three 64-bit words: high:middle, low.
    const int t = -decimal;
    const Wide power = kPowersOfFive[static_cast<std::size_t>(t)];
    const Wide lowHalf = static_cast<Wide>(significand) * static_cast<std::uint64_t>(power);
    const Wide highHalf = static_cast<Wide>(significand) * static_cast<std::uint64_t>(power >> 64);
    const auto low = static_cast<std::uint64_t>(lowHalf);
    const Wide upper = (lowHalf >> 64) + highHalf;
    const int shift = binary + t;
    if (shift >= 0) return {low << shift, true};  // a small product: upper is zero
    // 5^t is odd, so the bits cut off are all zero exactly when the significand's are.
    const int cut = -shift;
    const bool exact = std::countr_zero(significand) >= cut;
    if (cut >= 64) return {static_cast<std::uint64_t>(upper >> (cut - 64)), exact};
    return {static_cast<std::uint64_t>(((upper << 64) | low) >> cut), exact};
}

int digitCount(std::uint64_t n) {
    int count = 1;
    while (count < static_cast<int>(kPowersOfTen.size()) &&
           n >= kPowersOfTen[static_cast<std::size_t>(count)])
        ++count;
    return count;
}

// A float as the scaled integers that decide its texts. The float v has its neighbours half a
// unit away on either side (a quarter below a power of two, where the units halve); strtof,
// rounding to nearest with ties to even, reads every decimal strictly between those halfway
// points back as v, and the halfway points themselves when v's significand is even.
struct ScaledFloat {
    Scaled value;
    Scaled lowest;   // the halfway point to the float below
    Scaled highest;  // the halfway point to the float above
    bool halfwayReadsBack = false;
    int digits = 0;    // of value.whole
    int exponent = 0;  // the decimal exponent of the value: 10^exponent <= v < 10^(exponent+1)
};

ScaledFloat scaledFloat(std::uint32_t biasedExponent, std::uint32_t fraction) {
    const std::uint64_t significand = biasedExponent == 0 ? fraction : fraction | 0x800000u;
    const int binary = static_cast<int>(biasedExponent == 0 ? 1 : biasedExponent) - 150 - 2;
    const bool unitHalvesBelow = fraction == 0 && biasedExponent > 1;
    // floor(log10 2 × floor(log2 v)): the decimal exponent or one below it.
    const int log2Floor = binary + 2 + static_cast<int>(std::bit_width(significand)) - 1;
    const int decimalEstimate = (log2Floor * 78913) >> 18;
    const int decimal = decimalEstimate - kDigitsBeyondTheExponent;

    ScaledFloat f;
    f.value = scaled(4 * significand, binary, decimal);
    f.lowest = scaled(4 * significand - (unitHalvesBelow ? 1 : 2), binary, decimal);
    f.highest = scaled(4 * significand + 2, binary, decimal);
    f.halfwayReadsBack = significand % 2 == 0;
    f.digits = digitCount(f.value.whole);
    f.exponent = decimal + f.digits - 1;
    return f;
}

// The value rounded to a number of significant digits, ties to even, as printf rounds.
struct Rounded {
    std::uint64_t digits = 0;   // precision digits
    int exponent = 0;           // of its first digit
    std::uint64_t atScale = 0;  // the same number at the scale of ScaledFloat
};

Rounded roundedTo(const ScaledFloat& f, int precision) {
    const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(f.digits - precision)];
    std::uint64_t kept = f.value.whole / unit;
    const std::uint64_t cut = f.value.whole % unit;
    const std::uint64_t half = unit / 2;
    if (cut > half || (cut == half && (!f.value.exact || kept % 2 == 1))) ++kept;
    Rounded r{kept, f.exponent, kept * unit};
    if (kept == kPowersOfTen[static_cast<std::size_t>(precision)]) {  // 9.99995 to 10.0000
        r.digits /= 10;
        ++r.exponent;
    }
    return r;
}

bool readsBack(const ScaledFloat& f, std::uint64_t atScale) {
    const bool aboveLowest = atScale > f.lowest.whole ||
                             (atScale == f.lowest.whole && f.lowest.exact && f.halfwayReadsBack);
    const bool belowHighest =
        atScale < f.highest.whole ||
        (atScale == f.highest.whole && (!f.highest.exact || f.halfwayReadsBack));
    return aboveLowest && belowHighest;
}

// %.<precision>g of the rounded value: plain decimals for exponents from -4 to precision - 1,
// else d.ddde±XX; no trailing zeros, and no point without decimals after it.
std::string gText(bool negative, const Rounded& r, int precision) {
    char digits[kMostDigits];
    std::uint64_t rest = r.digits;
    for (int i = precision - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    int significant = precision;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    char text[32];
    int n = 0;
    if (negative) text[n++] = '-';
    const auto appendDigits = [&](int from, int to) {
        for (int i = from; i < to; ++i) text[n++] = digits[i];
    };
    if (r.exponent < -4 || r.exponent >= precision) {
        appendDigits(0, 1);
        if (significant > 1) {
            text[n++] = '.';
            appendDigits(1, significant);
        }
        text[n++] = 'e';
        text[n++] = r.exponent < 0 ? '-' : '+';
        const int magnitude = r.exponent < 0 ? -r.exponent : r.exponent;
        if (magnitude >= 10)
            text[n++] = static_cast<char>('0' + magnitude / 10);
        else
            text[n++] = '0';
        text[n++] = static_cast<char>('0' + magnitude % 10);
    } else if (r.exponent >= 0) {
        const int whole = r.exponent + 1;
        appendDigits(0, whole);
        if (significant > whole) {
            text[n++] = '.';
            appendDigits(whole, significant);
        }
    } else {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = -1; i > r.exponent; --i) text[n++] = '0';
        appendDigits(0, significant);
    }
    return std::string(text, static_cast<std::size_t>(n));
}

// std::bit_cast, which the web edition's library lacks.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string nonFiniteText(float value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return negative ? "-nan" : "nan";
    return negative ? "-inf" : "inf";
}

}  // namespace

std::string shortestFloatText(float value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const std::uint32_t bits = bitsOf(value);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t biasedExponent = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (biasedExponent == 0 && fraction == 0) return negative ? "-0" : "0";

    const ScaledFloat f = scaledFloat(biasedExponent, fraction);
    for (int precision = kFewestDigits; precision < kMostDigits; ++precision) {
        const Rounded r = roundedTo(f, precision);
        if (readsBack(f, r.atScale)) return gText(negative, r, precision);
    }
    return gText(negative, roundedTo(f, kMostDigits), kMostDigits);
}

}  // namespace hydral
