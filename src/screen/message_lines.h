#pragma once
// The line buffer of the dialogue: every formatted statement that produces screen text writes its
// records here, and the writer then draws the records it wrote with showLines.
#include <array>
#include <cstdint>

namespace hydral {

struct MessageLines {
    static constexpr int kRecords = 20;
    // One more than the 80 screen columns: the 81st character is never drawn.
    static constexpr int kRecordLength = 81;

    using Record = std::array<char, kRecordLength>;

    std::array<Record, kRecords> records = blankRecords();

    // Record k, from 1.
    Record& record(int k) { return records[static_cast<std::size_t>(k - 1)]; }
    const Record& record(int k) const { return records[static_cast<std::size_t>(k - 1)]; }

  private:
    static constexpr std::array<Record, kRecords> blankRecords() {
        std::array<Record, kRecords> all{};
        for (Record& r : all) r.fill(' ');
        return all;
    }
};

}  // namespace hydral
