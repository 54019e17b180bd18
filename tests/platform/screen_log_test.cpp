/*
 * Checks how a frame's text cells become plain lines and how a log file collects them. putText
 * fills cells, screenText turns them into rows, and ScreenLog appends those rows under a numbered
 * heading at each write. The file tests take screenText's result as their expected text, which the
 * first two tests pin down against literal strings.
 */
#include "platform/screen_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace hydral {
namespace {

void putText(Framebuffer& frame, int column, int row, std::string_view text) {
    for (const char ch : text) {
        // column moves on without wrapping, so the caller keeps the text inside its row.
        frame.cells[static_cast<std::size_t>(row * frame.columns + column++)] = TextCell{ch, 15, 1};
    }
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ScreenLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_.resize(640, 350, 16);
        // The running test's name is part of the path, so tests of this fixture do not share a
        // file.
        path_ = ::testing::TempDir() + "hydral_screen_log_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    Framebuffer frame_;
    std::string path_;
};

TEST_F(ScreenLogTest, RowsKeepInnerBlanksAndLoseTrailingOnes) {
    putText(frame_, 0, 0, " Do you want to");
    putText(frame_, 3, 1, "a   b   ");  // recorded blanks at the end are trailing blanks too
    putText(frame_, 78, 24, "yz");
    // Code 7 is a control character and comes out as '?', behind five untouched cells that read as
    // blanks.
    frame_.cells[static_cast<std::size_t>(2 * frame_.columns + 5)] = TextCell{'\x07', 15, 1};
    std::string expected = " Do you want to\n   a   b\n     ?\n";
    // Rows 3 to 23 are empty but still give a line feed each, 21 in all.
    for (int row = 3; row < 24; ++row) expected += '\n';
    expected += std::string(78, ' ') + "yz\n";
    EXPECT_EQ(screenText(frame_), expected);
}

TEST_F(ScreenLogTest, OnlyTheFirst80ColumnsAnd25RowsCount) {
    Framebuffer wide;
    wide.resize(360, 350, 4);  // 4-pixel cells: 90 columns
    ASSERT_GT(wide.columns, 80);
    // Starting at column 75, "01234" fills columns 75 to 79 and "56789" falls beyond the limit.
    putText(wide, 75, 0, "0123456789");
    Framebuffer tall;
    tall.resize(720, 348, 2);  // 13-pixel rows: a 26th, partial row
    ASSERT_GT(tall.rows, 25);
    putText(tall, 0, 25, "hidden");
    EXPECT_EQ(screenText(wide).substr(0, 81), std::string(75, ' ') + "01234\n");
    EXPECT_EQ(screenText(tall), std::string(25, '\n'));
}

TEST_F(ScreenLogTest, EachWaitAppendsNumberedHeadingAndRows) {
    ScreenLog log;
    std::string error;
    ASSERT_TRUE(log.open(path_, error)) << error;
    putText(frame_, 1, 20, "first");
    ASSERT_TRUE(log.write(frame_));
    // The log is still open here, so the text can be on disk only if write flushed it.
    EXPECT_EQ(readFile(path_), "--- wait 1\n" + screenText(frame_)) << "flushed at once";
    const std::string firstEntry = readFile(path_);
    // As long as "first", so no letter of the old text is left in the row.
    putText(frame_, 1, 20, "again");
    ASSERT_TRUE(log.write(frame_));
    log.close();
    EXPECT_EQ(readFile(path_), firstEntry + "--- wait 2\n" + screenText(frame_));
}

TEST_F(ScreenLogTest, OpenEmptiesAnOldLogAndReportsFailure) {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // open runs.
    std::ofstream(path_) << "old run\n";
    ScreenLog log;
    std::string error;
    ASSERT_TRUE(log.open(path_, error));
    log.close();
    EXPECT_EQ(readFile(path_), "");
    EXPECT_FALSE(log.open("/nonexistent-dir/log.txt", error));
    EXPECT_EQ(error.rfind("cannot write screen log '/nonexistent-dir/log.txt': ", 0), 0u) << error;
    // After the failed open there is no file to write to, and write says so by its result.
    EXPECT_FALSE(log.write(frame_));
}

}  // namespace
}  // namespace hydral
