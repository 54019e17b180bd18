#include "app/results_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace hydral {
namespace {

// Keeps every piece appended; refuses each from the piece numbered refuseFrom on (0: the first).
class PieceStore final : public TextStore {
  public:
    bool append(std::string_view text) override {
        if (pieces.size() + refused >= refuseFrom) {
            ++refused;
            return false;
        }
        pieces.emplace_back(text);
        return true;
    }
    bool truncate(std::size_t) override { return true; }

    std::string text() const {
        std::string all;
        for (const std::string& piece : pieces) all += piece;
        return all;
    }
    std::size_t rows() const {
        const std::string all = text();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    }

    std::vector<std::string> pieces;
    std::size_t refuseFrom = static_cast<std::size_t>(-1);
    std::size_t refused = 0;
};

Patient at(int day, int hour, int minute, float v1, float v120) {
    Patient patient;
    patient.settings.day = static_cast<std::int16_t>(day);
    patient.settings.hour = static_cast<std::int16_t>(hour);
    patient.settings.minute = static_cast<std::int16_t>(minute);
    patient.state.V(1) = v1;
    patient.state.V(kVariableCount) = v120;
    return patient;
}

std::string rowText(const std::string& clockAndStatus, const std::string& v1,
                    const std::string& v120) {
    std::string row = clockAndStatus + "," + v1;
    for (int code = 2; code < kVariableCount; ++code) row += ",0";
    return row + "," + v120 + "\n";
}

// The numbers kept are the ones written: a row changed after it was shown (the patient goes on)
// does not change the row, and a death and a backtrack's marker keep their statuses.
TEST(ResultsTable, WritesTheRowsAsTheyWereShown) {
    PieceStore store;
    ResultsTable table(store);
    table.start();
    Patient patient = at(1, 6, 0, 0.1f, -2.5f);
    table.iterationShown(patient, PatientStatus::Alive);
    patient.state.V(1) = 7.0f;
    table.iterationShown(at(1, 7, 5, 93.04f, 1e-5f), PatientStatus::Died);
    table.timelineRestored(at(1, 0, 0, 1.0f / 3.0f, 16777216.0f));
    table.keyWait();
    ASSERT_EQ(store.pieces.size(), 2u) << "the header, then the rows in one piece";
    EXPECT_EQ(store.pieces[0].substr(0, 27), "day,hour,minute,status,V1,V");
    EXPECT_EQ(store.pieces[1], rowText("1,6,0,1", "0.1", "-2.5") +
                                   rowText("1,7,5,2", "93.04", "1e-05") +
                                   rowText("1,0,0,3", "0.33333334", "16777216"));
}

// Each way of writing: how many pieces reach the store after the rows are shown, after a key
// wait, and after the front asks; every row reaches it once, in order, and is counted once.
TEST(ResultsTable, EachWayOfWritingKeepsEveryRowOnce) {
    struct Case {
        const char* name;
        ResultsTable::Writing writing;
        int rows;
        std::size_t piecesShown, piecesAtTheWait, piecesAsked;
    };
    const Case cases[] = {
        {"in blocks, two and some", ResultsTable::Writing::InBlocks,
         2 * static_cast<int>(ResultsTable::kRowsInABlock) + 1, 3, 4, 4},
        {"in blocks, less than a block", ResultsTable::Writing::InBlocks, 5, 1, 2, 2},
        {"each row", ResultsTable::Writing::EachRow, 3, 4, 4, 4},
        {"when asked", ResultsTable::Writing::WhenAsked, 300, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceStore store;
        ResultsTable table(store);
        table.setWriting(c.writing);
        table.start();
        std::string expected;
        for (int i = 0; i < c.rows; ++i) {
            const float v = static_cast<float>(i) + 0.5f;
            table.iterationShown(at(1, i / 60, i % 60, v, -v), PatientStatus::Alive);
            const std::string text = std::to_string(i) + ".5";
            expected += rowText("1," + std::to_string(i / 60) + "," + std::to_string(i % 60) + ",1",
                                text, "-" + text);
        }
        EXPECT_EQ(store.pieces.size(), c.piecesShown);
        table.keyWait();
        EXPECT_EQ(store.pieces.size(), c.piecesAtTheWait);
        table.writeKept();
        table.writeKept();  // nothing more kept: nothing more written
        EXPECT_EQ(store.pieces.size(), c.piecesAsked);
        EXPECT_EQ(store.text().substr(store.pieces[0].size()), expected);
        EXPECT_FALSE(table.failed());
        // Counted since the start, not since the last write: the rows of a run are those between
        // the counts before and after it.
        EXPECT_EQ(table.rowsKept(), static_cast<std::size_t>(c.rows));
    }
}

// A piece the store refuses (a full disk) ends the table there: nothing after it is written or
// kept, so the table has no gap and a long session does not pile its rows up.
TEST(ResultsTable, NothingIsWrittenAfterARefusedPiece) {
    for (const std::size_t refuseFrom : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(refuseFrom);
        PieceStore store;
        store.refuseFrom = refuseFrom;
        ResultsTable table(store);
        table.start();
        for (int i = 0; i < 400; ++i) table.iterationShown(at(1, 0, 0, 1, 1), PatientStatus::Alive);
        table.keyWait();
        table.timelineRestored(at(1, 0, 0, 1, 1));
        table.writeKept();
        EXPECT_TRUE(table.failed());
        EXPECT_EQ(store.pieces.size(), refuseFrom);
        EXPECT_EQ(store.refused, 1u) << "asked again after it refused";
        EXPECT_EQ(store.rows(),
                  refuseFrom == 0 ? 0 : 1 + ResultsTable::kRowsInABlock * (refuseFrom - 1));
    }
}

}  // namespace
}  // namespace hydral
