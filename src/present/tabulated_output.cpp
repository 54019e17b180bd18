#include "present/tabulated_output.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "model/model_state.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kValuesPerLine = 10;
static_assert(kVariableLines * kValuesPerLine == kVariableCount);

// The heading of a page: the fixed text while the selected set is the standard one, otherwise the
// eight codes under a caption. A typed set equal to the standard one still gets the codes.
void showTableHeading(TableScreen& screen) {
    const RunSettings& settings = screen.patient.settings;
    RecordWriter heading(screen.rows.lines());
    if (!screen.series.customSet) {
        heading.x(12).text(kTableStandardHeading);
    } else {
        heading.text(kTableCustomHeading).next().x(8);
        for (const std::int16_t code : settings.selectedCodes) heading.i(8, code);
    }
    screen.rows.showLines(1, heading.records());
}

}  // namespace

void showSelectedValues(TableScreen& screen) {
    TextRows& rows = screen.rows;
    const ModelState& state = screen.patient.state;
    RunSettings& settings = screen.patient.settings;

    std::array<float, kSelectedCodeCount> values{};
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = selectedValue(state, settings.selectedCodes[k]);

    rows.setTextColour(screen.colours.foreground);
    if (settings.tableLineCount == 0) {
        rows.kit().showing(ScreenKind::Table);
        rows.openTextWindow(kTopRow);
        showTableHeading(screen);
    }

    RecordWriter line(rows.lines());
    line.x(1).i(3, settings.day).text(".").i(2, settings.hour).text(".").i(2, settings.minute);
    for (const float value : values) line.f(8, 1, value);
    rows.showLines(1, 1);

    settings.tableLineCount = static_cast<std::int16_t>(settings.tableLineCount + 1);
    if (settings.tableLineCount >= kTableLinesPerPage) {
        rows.pressAnyKey(kAnswerRow);
        settings.tableLineCount = 0;
    }
}

void writeVariableLine(RecordWriter& writer, const ModelState& state, int line) {
    writer.x(1);
    for (int k = 1; k <= kValuesPerLine; ++k) writer.f(7, 1, state.V(line * kValuesPerLine + k));
}

void listAllVariables(TableScreen& screen) {
    const ModelState& state = screen.patient.state;
    const RunSettings& settings = screen.patient.settings;
    screen.rows.kit().showing(ScreenKind::Table);
    screen.rows.openTextWindow(kTopRow);

    // One line at a time through the record formatting, so the numbers are those of the screen.
    std::array<char, 81> record{};
    const auto writeRecord = [&](const RecordWriter& writer) {
        const auto used = std::min(static_cast<std::size_t>(writer.column()), record.size());
        screen.listing << std::string(record.data(), used) << '\n';
    };
    RecordWriter heading(std::span<char>(record), static_cast<int>(record.size()));
    heading.text(kListingHeading)
        .i(3, settings.day)
        .x(4)
        .i(2, settings.hour)
        .text(":")
        .i(2, settings.minute)
        .text(kListingTimeUnit);
    writeRecord(heading);

    for (int line = 0; line < kVariableLines; ++line) {
        RecordWriter values(std::span<char>(record), static_cast<int>(record.size()));
        writeVariableLine(values, state, line);
        writeRecord(values);
    }
    // The user reads the listing while the program waits: it must be out before the wait.
    screen.listing.flush();

    screen.rows.pressAnyKey(kAnswerRow);
}

}  // namespace hydral
