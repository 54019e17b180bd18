/*
 * Appends the header and one row to the same string and compares the whole text: clock, status,
 * then the model variables in code order, each line ended by a newline.
 */
#include "app/csv_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace hydral {
namespace {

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
    // The expected row uses shortestFloatText too, so this checks its output separately: 0.1f must
    // read 0.1, without extra digits.
    EXPECT_NE(row.find(",0.1,0.2,0.3,"), std::string::npos) << row;
}

}  // namespace
}  // namespace hydral
