// The line editor driven by scripted keys: editing, the answer keys, the history ring, what the
// field shows on the screen and where the cursor mark stands while it waits.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_test_support.h"

namespace hydral {
namespace {

using testing::KeysUsedUp;
using testing::markedCells;
using testing::ScreenFixture;

constexpr int kAnswerField = 76;
constexpr int kFieldColumn = 2;
constexpr int kFieldRow = 23;

struct EditResult {
    std::string text;  // the first `length` characters of the buffer
    int length = 0;
    int position = 0;
    std::string row;  // the field's row as the screen shows it afterwards
    LineBuffer buffer{};
    LineBuffer saveArea{};
};

class LineEditorTest : public ::testing::Test {
  protected:
    // One edit as askResponse makes it: the cursor set on the answer row, an empty buffer,
    // length 0, position 1.
    EditResult edit(const std::string& keys, int maxLength = kAnswerField,
                    const std::string& entry = "", int entryPosition = 1) {
        EditResult result;
        s_.type(keys);
        if (clearFieldRow_) s_.rows.clearRows(kFieldRow, kFieldRow);
        s_.rows.setTextCursor(kFieldColumn, kFieldRow);
        LineBuffer buffer;
        buffer.fill(' ');
        std::copy(entry.begin(), entry.end(), buffer.begin());
        auto length = static_cast<std::int16_t>(entry.size());
        auto position = static_cast<std::int16_t>(entryPosition);
        LineBuffer saveArea;
        saveArea.fill('#');
        editLine(s_.rows, history_, buffer, static_cast<std::int16_t>(maxLength), length, position,
                 saveArea);
        result.length = length;
        result.position = position;
        result.text = std::string(buffer.begin(), buffer.begin() + std::min<int>(length, 80));
        result.row = s_.rowText(kFieldRow);
        result.buffer = buffer;
        result.saveArea = saveArea;
        return result;
    }

    // Accepts each line with Enter, one edit each.
    void enterLines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) edit(line + "\n");
    }

    ScreenFixture s_;
    LineHistory history_;
    bool clearFieldRow_ = true;  // as the answer row is cleared before each question
};

struct EditCase {
    const char* name;
    const char* keys;
    int maxLength;
    const char* text;
};

TEST_F(LineEditorTest, EditingKeys) {
    const EditCase cases[] = {
        {"one-character field", "a\n", 1, "a"},
        {"one-character field keeps the last typed", "ab\n", 1, "b"},
        {"insert at home", "abc<Home><Ins>x\n", kAnswerField, "xabc"},
        {"insert into a full field drops the last", "abc<Home><Ins>x\n", 3, "xab"},
        {"insert at the last place of a full field", "abc<Ins>x\n", 3, "abx"},
        {"overwrite in a full field stays on the last place", "abcd\n", 3, "abd"},
        {"insert toggles back to overwrite", "abc<Home><Ins><Ins>x\n", kAnswerField, "xbc"},
        {"overwrite in the middle", "abc<Left><Left>x\n", kAnswerField, "axc"},
        {"Ctrl+V cuts from the cursor", "abc<Left><C-V>\n", kAnswerField, "ab"},
        {"Ctrl+V past the end keeps the blanks", "ab<Right><Right><C-V>\n", kAnswerField, "ab  "},
        {"Ctrl+X empties the field", "abc<C-X>d\n", kAnswerField, "d"},
        {"Ctrl+R starts over", "abc<C-R>\n", kAnswerField, ""},
        {"Right into the blanks", "<Right><Right>a\n", kAnswerField, "  a"},
        {"Right stops at the field's end", "<Right><Right><Right>a\n", 2, " a"},
        {"Left stops at column 1", "<Left>ab\n", kAnswerField, "ab"},
        {"End goes past the text", "abc<Home><End>d\n", kAnswerField, "abcd"},
        {"End in a full field goes to the last", "abc<Home><End>d\n", 3, "abd"},
        {"Backspace removes before the cursor", "abc<BS>\n", kAnswerField, "ab"},
        {"Backspace in the middle", "abc<Left><BS>\n", kAnswerField, "ac"},
        {"Backspace at column 1 is ignored", "abc<Home><BS>\n", kAnswerField, "abc"},
        {"Backspace empties", "ab<BS><BS><BS>x\n", kAnswerField, "x"},
        {"Delete at the cursor", "abc<Home><Del>\n", kAnswerField, "bc"},
        {"Delete past the end is ignored", "abc<Del>\n", kAnswerField, "abc"},
        {"Delete in a full field", "abc<Left><Del>\n", 3, "ac"},
        {"Insert after delete", "abcd<Home><Right><Del><Ins>XY\n", kAnswerField, "aXYcd"},
    };
    for (const EditCase& c : cases) {
        const EditResult r = edit(c.keys, c.maxLength);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.length, static_cast<int>(std::string(c.text).size())) << c.name;
        EXPECT_EQ(r.position, 1) << c.name;
    }
}

TEST_F(LineEditorTest, KeysTheEditorDoesNotKnowAreIgnored) {
    // Tab, Escape, a control character, Shift+F1, Alt+F1, Page keys with no action in overwrite.
    s_.kit.keys().setScript({characterKey('a'), characterKey(9), characterKey(27), characterKey(1),
                             extendedKey(scan::kShiftF1), extendedKey(scan::kAltF1),
                             characterKey(200), characterKey('b'), characterKey(13)});
    s_.rows.setTextCursor(kFieldColumn, kFieldRow);
    LineBuffer buffer;
    buffer.fill(' ');
    LineBuffer save;
    std::int16_t length = 0;
    std::int16_t position = 1;
    editLine(s_.rows, history_, buffer, kAnswerField, length, position, save);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), "ab");
}

TEST_F(LineEditorTest, GreyCursorKeysActAsTheKeypadOnes) {
    // The grey keys arrive with character code 224 instead of 0.
    s_.kit.keys().setScript({characterKey('a'),
                             characterKey('b'),
                             {InputKind::Key, {224, scan::kHome}},
                             {InputKind::Key, {224, scan::kDelete}},
                             characterKey(13)});
    s_.rows.setTextCursor(kFieldColumn, kFieldRow);
    LineBuffer buffer;
    buffer.fill(' ');
    LineBuffer save;
    std::int16_t length = 0;
    std::int16_t position = 1;
    editLine(s_.rows, history_, buffer, kAnswerField, length, position, save);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), "b");
}

// Our choice: with the cursor two or more places past the end of the text there is nothing
// before it to remove, so Backspace only moves it left; length and text stay.
TEST_F(LineEditorTest, BackspaceFarPastTheEndOnlyMovesTheCursor) {
    EXPECT_EQ(edit("ab<Right><Right><BS>x\n").text, "ab x");
    EXPECT_EQ(edit("<Right><Right><BS><BS><BS>x\n").text, "x");
    const EditResult r = edit("ab<Right><Right><BS>\n");
    EXPECT_EQ(r.text, "ab");
    EXPECT_EQ(r.length, 2);
}

TEST_F(LineEditorTest, CtrlRGivesBackTheEntryTextAndPosition) {
    const EditResult r = edit("xyz<C-R>Z\n", kAnswerField, "hello", 3);
    EXPECT_EQ(r.text, "heZlo");
    EXPECT_EQ(std::string(r.saveArea.begin(), r.saveArea.begin() + 6), "hello ");
    EXPECT_EQ(r.saveArea[79], ' ');
}

TEST_F(LineEditorTest, EntryPositionIsKeptWithinTheField) {
    EXPECT_EQ(edit("Z\n", 5, "abcde", 0).text, "Zbcde");
    EXPECT_EQ(edit("Z\n", 5, "abcde", 9).text, "abcdZ");
}

TEST_F(LineEditorTest, OddFieldSizesStayInsideTheBuffer) {
    // maxLength 0 is taken as 1 and 200 as 80; an entry length beyond the field as the field.
    EXPECT_EQ(edit("ab\n", 0).text, "b");
    EXPECT_EQ(edit(std::string(85, 'q') + "\n", 200).text, std::string(80, 'q'));
    const EditResult r = edit("\n", 3, "abcdef");
    EXPECT_EQ(r.length, 3);
    EXPECT_EQ(r.text, "abc");
}

struct AnswerKeyCase {
    const char* keys;
    const char* word;
};

TEST_F(LineEditorTest, AnswerKeysEndTheEditWithAWordOfTen) {
    const AnswerKeyCase cases[] = {
        {"12<PgUp>", "UP        "}, {"12<PgDn>", "DOWN      "}, {"12<F1>", "          "},
        {"<F8>", "          "},     {"<F9>", "          "},     {"12<F10>", "          "},
        {"12<C-F1>", "          "},
    };
    for (const AnswerKeyCase& c : cases) {
        const EditResult r = edit(c.keys);
        EXPECT_EQ(r.length, 10) << c.keys;
        EXPECT_EQ(r.text, c.word) << c.keys;
        EXPECT_EQ(std::string(r.buffer.begin(), r.buffer.end()),
                  std::string(c.word) + std::string(70, ' '))
            << c.keys;
        EXPECT_EQ(r.position, 1) << c.keys;
    }
    // Even a one-character answer ends with a word of ten.
    EXPECT_EQ(edit("y<PgUp>", 1).length, 10);
    // None of them stored the typed text.
    EXPECT_EQ(history_.historyWriteIndex, 1);
    EXPECT_EQ(edit("<Up>\n").length, 0);
}

TEST_F(LineEditorTest, TheFieldShowsWhatIsTypedAndStaysAfterTheEdit) {
    EXPECT_EQ(edit("abc<BS>\n").row, " ab");           // the old last character wiped
    EXPECT_EQ(edit("abcd<Home><Del>\n").row, " bcd");  // the same for Delete
    EXPECT_EQ(edit("ab<Home><Ins>xy\n").row, " xyab");
    // An answer word leaves the field as last drawn: the typed text, not the word.
    EXPECT_EQ(edit("12<PgUp>").row, " 12");
}

TEST_F(LineEditorTest, TheFieldIsDrawnWholeOverWhatStoodThere) {
    clearFieldRow_ = false;
    s_.rows.setTextCursor(1, kFieldRow);
    s_.rows.writeText(std::string(80, '=').data(), 80, false);
    // A 5-cell field from column 2 erases columns 2..6 only.
    EXPECT_EQ(edit("ab\n", 5).row, "=ab   " + std::string(74, '='));
}

TEST_F(LineEditorTest, EnterOnAnEmptyFieldStoresNothing) {
    const EditResult r = edit("\n");
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(history_.historyWriteIndex, 1);
}

TEST_F(LineEditorTest, ALineEnteredTwiceInARowIsStoredOnce) {
    enterLines({"11", "12", "12"});
    EXPECT_EQ(history_.historyWriteIndex, 3);
    EXPECT_EQ(edit("<Up>\n").text, "12");
    EXPECT_EQ(history_.historyWriteIndex, 3);      // the recalled 12 entered again: still once
    EXPECT_EQ(edit("<Up><Up><Up>\n").text, "11");  // only two lines: recall stops at 11
    // A line equal to an older one, but not the latest, is stored again.
    EXPECT_EQ(history_.historyWriteIndex, 4);
}

TEST_F(LineEditorTest, UpAndDownWalkTheHistory) {
    enterLines({"first", "second", "third"});
    EXPECT_EQ(edit("<Up><Up><Down>\n").text, "third");
    enterLines({"fourth"});
    EXPECT_EQ(edit("<Up><Down>\n").text, "");        // down past the newest: an empty field
    EXPECT_EQ(edit("typed<Down>\n").text, "typed");  // nothing to go down to
    EXPECT_EQ(edit("<Up><Up><Up><Up><Up><Up><Up>\n").text, "first");  // stops at the oldest
    // A recalled line replaces the field whole and the cursor starts at its first character
    // (the latest line is "first" now, entered again just above).
    const EditResult r = edit("a long line of text<Up>X\n");
    EXPECT_EQ(r.text, "Xirst");
    EXPECT_EQ(r.row, " Xirst");
}

TEST_F(LineEditorTest, RecallIsCutToTheField) {
    enterLines({"abcdef"});
    const EditResult r = edit("<Up>\n", 3);
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(r.row, " abc");
}

TEST_F(LineEditorTest, TwentyLinesCanBeRecalledFromTheRing) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 25; ++k) lines.push_back("line " + std::to_string(k));
    enterLines(lines);
    std::string ups;
    for (int k = 1; k <= 20; ++k) ups += "<Up>";
    // Ended by F1, the edit stores nothing and the field shows the line recalled last.
    EXPECT_EQ(edit(ups + "<F1>").row, " line 6");
    EXPECT_EQ(edit(ups + "<Up><Up><F1>").row, " line 6");  // recall stops at the oldest
    EXPECT_EQ(edit(ups + "<Down><F1>").row, " line 7");
    EXPECT_EQ(edit("<Up><F1>").row, " line 25");
}

TEST_F(LineEditorTest, ARecalledLineIsEditedInOverwriteMode) {
    enterLines({"abc"});
    EXPECT_EQ(edit("<Ins><Up>X\n").text, "Xbc");
    EXPECT_EQ(edit("<Up><Ins><C-X><Ins>X\n").text, "X");  // Ctrl+X redraws: overwrite again
}

TEST_F(LineEditorTest, OneKeyAnswersAreStoredLikeOtherLines) {
    edit("y\n", 1);
    EXPECT_EQ(history_.historyWriteIndex, 2);
    EXPECT_EQ(history_.slot(1).length, 1);
    EXPECT_EQ(history_.slot(1).text[0], 'y');
}

// While the editor waits, exactly one mark stands under the cell of the cursor position; after
// the edit none is left.
TEST_F(LineEditorTest, TheMarkFollowsTheCursorPosition) {
    std::vector<std::set<std::pair<int, int>>> marks;
    s_.kit.setKeyWaitObserver(
        [&](const Framebuffer& frame) { marks.push_back(markedCells(frame)); });
    edit("ab<Left><Home><End><Right><BS>\n");
    const std::vector<int> columns = {1, 2, 3, 2, 1, 3, 4, 3};
    ASSERT_EQ(marks.size(), columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const std::set<std::pair<int, int>> expected = {{kFieldColumn + columns[k] - 1, kFieldRow}};
        EXPECT_EQ(marks[k], expected) << "wait " << k + 1;
    }
    EXPECT_TRUE(markedCells(s_.kit.frame()).empty());
    EXPECT_FALSE(s_.screen.cursorEnabled);
}

// The interrupt leaves the editor as Interrupted, whether it is typed or the script is used up.
TEST(EditLineInterrupt, AnInterruptWhileWaitingLeavesTheEditor) {
    for (const char* keys : {"12<C-C>3\n", "12"}) {  // Control-C; the script used up
        ScreenFixture s;
        s.type(keys);
        LineHistory history;
        LineBuffer buffer;
        buffer.fill(' ');
        LineBuffer save;
        std::int16_t length = 0;
        std::int16_t position = 1;
        EXPECT_THROW(editLine(s.rows, history, buffer, kAnswerField, length, position, save),
                     KeysUsedUp)
            << keys;
    }
}

struct KeyCodeCase {
    KeyEvent event;
    int code;
    bool extended;
};

TEST(ReadKey, ReportsCharacterCodesOrScanCodes) {
    const KeyCodeCase cases[] = {
        {{'a', 30}, 'a', false}, {{8, 14}, 8, false},   {{13, 28}, 13, false},
        {{18, 19}, 18, false},   {{0, 59}, 59, true},   {{0, 94}, 94, true},
        {{224, 72}, 72, true},   {{224, 83}, 83, true}, {{'~', 41}, '~', false},
        {{255, 1}, 255, false},
    };
    for (const KeyCodeCase& c : cases) {
        ScreenFixture s;
        s.kit.keys().setScript({KeyInput{InputKind::Key, c.event}});
        const KeyCode key = readKey(s.kit);
        EXPECT_EQ(key.code, c.code) << int(c.event.charCode) << "/" << int(c.event.scanCode);
        EXPECT_EQ(key.extended, c.extended)
            << int(c.event.charCode) << "/" << int(c.event.scanCode);
    }
}

}  // namespace
}  // namespace hydral
