/*
 * Turns palette colours into numbers a test can compare. One path runs from an sRGB colour through
 * linear light to luminance and a contrast ratio. The other takes the same linear light through a
 * vision matrix to CIELAB, where two colours are reduced to one distance. The functions keep no
 * state, and the matrices apply only to linear values, so gamma is undone first on both paths.
 */
#pragma once
// Colour science for judging palettes: the WCAG contrast ratio of two sRGB colours, the colours
// as people with a missing cone type see them (the full-severity matrices of Machado, Oliveira and
// Fernandes 2009, on linear sRGB, clipped), CIELAB under D65 and the CIEDE2000 difference.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/palette.h"

namespace hydral::testing {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

using Linear = std::array<double, 3>;

struct Lab {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

inline double linearChannel(std::uint8_t value) {
    // The curve is a straight line near black and a power above it: 10 gives 0.0392 and is divided
    // by 12.92, 11 gives 0.0431 and takes the power.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline Linear linearRgb(Rgb colour) {
    return {linearChannel(colour.r), linearChannel(colour.g), linearChannel(colour.b)};
}

inline double relativeLuminance(Rgb colour) {
    const Linear c = linearRgb(colour);
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// 1 (the same) to 21 (black and white), whichever colour is the lighter.
inline double contrastRatio(Rgb x, Rgb y) {
    const double one = relativeLuminance(x);
    const double two = relativeLuminance(y);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

inline Linear simulated(Rgb colour, Vision vision) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    // The rows of each matrix sum to 1 within rounding, so greys, white and black come out
    // practically unchanged.
    static constexpr Matrix kProtanopia{{{0.152286, 1.052583, -0.204868},
                                         {0.114503, 0.786281, 0.099216},
                                         {-0.003882, -0.048116, 1.051998}}};
    static constexpr Matrix kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                                           {0.280085, 0.672501, 0.047413},
                                           {-0.011820, 0.042940, 0.968881}}};
    static constexpr Matrix kTritanopia{{{1.255528, -0.076749, -0.178779},
                                         {-0.078411, 0.930809, 0.147602},
                                         {0.004733, 0.691367, 0.303900}}};
    const Linear in = linearRgb(colour);
    if (vision == Vision::Normal) return in;
    // Any value not named here falls through to the tritanopia matrix, so a new enumerator needs
    // its own branch.
    const Matrix& m = vision == Vision::Protanopia     ? kProtanopia
                      : vision == Vision::Deuteranopia ? kDeuteranopia
                                                       : kTritanopia;
    Linear out{};
    for (std::size_t row = 0; row < 3; ++row) {
        const double v = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
        // Pure green under protanopia gives a red of 1.052583, cut to 1; pure blue gives
        // -0.204868, raised to 0. The result stays linear, as labOf expects.
        out[row] = std::clamp(v, 0.0, 1.0);
    }
    return out;
}

inline Lab labOf(const Linear& c) {
    const double x = 0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2];
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double z = 0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2];
    // Both branches meet at t = (6/29)^3 with the value 6/29. For black f gives 4/29, and 116 *
    // 4/29 - 16 makes the lightness 0.
    const auto f = [](double t) {
        constexpr double kDelta = 6.0 / 29.0;
        return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
    };
    const double fx = f(x / 0.95047);
    const double fy = f(y);
    const double fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

inline double ciede2000(const Lab& one, const Lab& two) {
    constexpr double kPi = 3.14159265358979323846;
    const auto radians = [](double degrees) { return degrees * kPi / 180.0; };
    const auto degreesOf = [](double y, double x) {
        if (x == 0.0 && y == 0.0) return 0.0;
        const double h = std::atan2(y, x) * 180.0 / kPi;
        return h < 0 ? h + 360.0 : h;
    };
    const double pow25 = std::pow(25.0, 7.0);
    const double meanChroma = (std::hypot(one.a, one.b) + std::hypot(two.a, two.b)) / 2;
    // Stretches a by up to 1.5 for near-greys; the factor falls towards 1 as chroma grows.
    const double g =
        0.5 * (1 - std::sqrt(std::pow(meanChroma, 7) / (std::pow(meanChroma, 7) + pow25)));
    const double a1 = (1 + g) * one.a;
    const double a2 = (1 + g) * two.a;
    const double c1 = std::hypot(a1, one.b);
    const double c2 = std::hypot(a2, two.b);
    const double h1 = degreesOf(one.b, a1);
    const double h2 = degreesOf(two.b, a2);
    const bool achromatic = c1 * c2 == 0.0;

    // The hue difference goes the short way round and keeps its sign: from 350 to 10 degrees is
    // -340, which becomes 20.
    double dh = achromatic ? 0.0 : h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
    const double dL = two.l - one.l;
    const double dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));

    const double meanL = (one.l + two.l) / 2;
    const double meanC = (c1 + c2) / 2;
    // With a grey in the pair its hue is 0, so the plain sum is already the other colour's hue.
    // Otherwise the mean must lie on the short arc: 350 and 20 give (370 - 360) / 2 = 5, not 185.
    double meanH = h1 + h2;
    if (!achromatic) {
        if (std::abs(h1 - h2) <= 180)
            meanH = (h1 + h2) / 2;
        else
            meanH = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(meanH - 30)) +
                     0.24 * std::cos(radians(2 * meanH)) + 0.32 * std::cos(radians(3 * meanH + 6)) -
                     0.20 * std::cos(radians(4 * meanH - 63));
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(meanC, 7) / (std::pow(meanC, 7) + pow25));
    // The lightness weight is 1 at a mean of 50 and grows towards both ends, so equal steps count
    // less in very dark or very light pairs.
    const double sl =
        1 + 0.015 * (meanL - 50) * (meanL - 50) / std::sqrt(20 + (meanL - 50) * (meanL - 50));
    const double sc = 1 + 0.045 * meanC;
    const double sh = 1 + 0.015 * meanC * t;
    // Couples the chroma and hue differences, noticeably only for saturated colours with a mean
    // hue near 275 degrees. The term can lower or raise the sum, depending on their signs.
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    const double l = dL / sl;
    const double c = dC / sc;
    const double h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

// How different two palette colours look to someone with the given vision.
inline double seenDifference(std::uint8_t x, std::uint8_t y, Vision vision) {
    // Both numbers index kPcPalette directly, so they must lie within it.
    return ciede2000(labOf(simulated(kPcPalette[x], vision)),
                     labOf(simulated(kPcPalette[y], vision)));
}

}  // namespace hydral::testing
