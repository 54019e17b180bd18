/*
 * Formats the header and rows of the model's CSV, appending to a string the caller owns, and
 * writes each variable with as few digits as will read back unchanged.
 */
#include "app/csv_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hydral {

namespace {

constexpr int kFewestDigits = 6;  // below this %g already drops the trailing zeros
constexpr int kMostDigits = 9;    // enough for every float

std::string withDigits(float value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    return text;
}

}  // namespace

std::string shortestFloatText(float value) {
    // NaN is unequal even to itself, so the read-back test below could never succeed for it.
    if (!std::isfinite(value)) return withDigits(value, kMostDigits);
    // For 0.1f the first try, 6 digits, gives "0.1", which already reads back the same. Nine
    // digits need no test.
    for (int digits = kFewestDigits; digits < kMostDigits; ++digits) {
        std::string text = withDigits(value, digits);
        if (std::strtof(text.c_str(), nullptr) == value) return text;
    }
    return withDigits(value, kMostDigits);
}

void appendCsvHeader(std::string& csv) {
    csv += "day,hour,minute,status";
    for (int code = 1; code <= kVariableCount; ++code) csv += ",V" + std::to_string(code);
    csv += '\n';
}

// The columns must match appendCsvHeader; both loops run to kVariableCount.
void appendCsvRow(std::string& csv, const RunSettings& clock, int status, const ModelState& state) {
    char field[32];
    std::snprintf(field, sizeof field, "%d,%d,%d,%d", clock.day, clock.hour, clock.minute, status);
    csv += field;
    for (int code = 1; code <= kVariableCount; ++code) {
        csv += ',';
        csv += shortestFloatText(state.V(code));
    }
    csv += '\n';
}

}  // namespace hydral
