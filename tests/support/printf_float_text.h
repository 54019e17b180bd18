#pragma once
// The CSV's number rule written the slow, obvious way: printf with 6, 7 and 8 significant digits
// until strtof reads the text back as the same float, else 9. The oracle of the fast writer in the
// tests, in its benchmark and in its exhaustive check.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hydral::testing {

inline std::string printfFloatText(float value) {
    const auto withDigits = [value](int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        return std::string(text);
    };
    if (!std::isfinite(value)) return withDigits(9);
    for (int digits = 6; digits < 9; ++digits) {
        std::string text = withDigits(digits);
        if (std::strtof(text.c_str(), nullptr) == value) return text;
    }
    return withDigits(9);
}

}  // namespace hydral::testing
