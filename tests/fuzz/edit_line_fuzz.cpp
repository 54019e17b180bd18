// editLine on arbitrary key sequences: edits of a field width from the first byte, one after
// another with one shared history, until the keys are used up. After every edit the length lies
// within the field (or is an answer word's 10), the buffer past the length is blank, the
// position is 1, the history ring stays consistent, and the field was drawn where it started.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "screen/line_editor.h"

namespace {

using hydral::fuzz::require;

void checkEdit(const hydral::LineBuffer& buffer, std::int16_t length, std::int16_t position,
               std::int16_t maxLength) {
    require(position == 1, "every ending leaves the position at 1");
    require((length >= 0 && length <= maxLength) || length == hydral::kAnswerWordLength,
            "the length lies within the field or is an answer word");
    for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i)
        require(buffer[i] == ' ', "the buffer past the length is blank");
}

void checkHistory(const hydral::LineHistory& history) {
    require(history.historyWriteIndex >= 1 && history.historyWriteIndex <= hydral::kHistorySlots,
            "the write index is a slot");
    for (const hydral::HistoryLine& line : history.slots)
        require(line.length >= 0 && line.length <= hydral::kLineLength,
                "a stored length fits a slot");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    // Mostly the two widths the program uses, 76 for answers and 1 for one-key answers.
    const std::uint8_t widthChoice = in.byte();
    const auto maxLength =
        static_cast<std::int16_t>(widthChoice < 128   ? 76
                                  : widthChoice < 160 ? 1
                                                      : 1 + widthChoice % hydral::kLineLength);
    const int column = maxLength == 76 ? 5 : 1 + in.byte() % (81 - maxLength);

    hydral::fuzz::Screen s(0x13);
    hydral::LineHistory history;
    s.kit.keys().setScript(hydral::fuzz::keysOf(in.rest(), in.left()));
    try {
        for (;;) {
            s.rows.setTextCursor(column, 23);
            hydral::LineBuffer buffer;
            buffer.fill(' ');
            hydral::LineBuffer saveArea;
            saveArea.fill('#');
            std::int16_t length = 0;
            std::int16_t position = 1;
            hydral::editLine(s.rows, history, buffer, maxLength, length, position, saveArea);
            checkEdit(buffer, length, position, maxLength);
            require(std::all_of(saveArea.begin(), saveArea.end(), [](char c) { return c == ' '; }),
                    "the save area holds the buffer as it was at entry");
            checkHistory(history);
        }
    } catch (const hydral::fuzz::KeysUsedUp&) {
        checkHistory(history);
    }
    return 0;
}
