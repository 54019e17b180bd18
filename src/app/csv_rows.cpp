/*
 * Appends the CSV header and rows to a string the caller owns; both loop over codes 1 to
 * kVariableCount after the same four leading columns, which keeps values under their headings.
 */
#include "app/csv_rows.h"

#include <cstdio>

namespace hydral {

void appendCsvHeader(std::string& csv) {
    csv += "day,hour,minute,status";
    for (int code = 1; code <= kVariableCount; ++code) csv += ",V" + std::to_string(code);
    csv += '\n';
}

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
