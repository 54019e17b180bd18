/*
 * Checks the translation between script text and key presses in both directions. Good scripts must
 * give the right codes in order; bad ones must have their fault located and leave the caller's
 * list alone. The file tests cover the same syntax read from disk, with messages that name the
 * file and a bound on its size. The last tests ask where each key stands in the text, then write
 * keys out, parse them again and compare what an editor would see of them.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace hydral {
namespace {

// A failed parse is reported without stopping the test, so callers check the size before they
// index the result. For the empty script this report is what tells success from failure, since the
// list is empty either way.
std::deque<KeyInput> parsed(std::string_view text) {
    std::deque<KeyInput> keys;
    KeyScriptError error;
    EXPECT_TRUE(parseKeyScript(text, keys, error)) << error.message;
    return keys;
}

struct NamedKeyCase {
    const char* script;
    KeyInput expected;
};

class NamedKeys : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(NamedKeys, NameGivesItsKeyCodes) {
    const auto keys = parsed(GetParam().script);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, GetParam().expected.kind);
    EXPECT_EQ(keys[0].key.charCode, GetParam().expected.key.charCode);
    EXPECT_EQ(keys[0].key.scanCode, GetParam().expected.key.scanCode);
}

// The character byte comes first, then the scan byte: kKey(0, 72) is Up, told by its scan byte
// alone, while kKey('<', 0) is a plain character.
constexpr KeyInput kKey(std::uint8_t ch, std::uint8_t sc) {
    return KeyInput{InputKind::Key, KeyEvent{ch, sc}};
}

INSTANTIATE_TEST_SUITE_P(
    EveryName, NamedKeys,
    ::testing::Values(NamedKeyCase{"<Enter>", kKey(13, 28)}, NamedKeyCase{"<BS>", kKey(8, 14)},
                      NamedKeyCase{"<Del>", kKey(0, 83)}, NamedKeyCase{"<Ins>", kKey(0, 82)},
                      NamedKeyCase{"<Home>", kKey(0, 71)}, NamedKeyCase{"<End>", kKey(0, 79)},
                      NamedKeyCase{"<Left>", kKey(0, 75)}, NamedKeyCase{"<Right>", kKey(0, 77)},
                      NamedKeyCase{"<Up>", kKey(0, 72)}, NamedKeyCase{"<Down>", kKey(0, 80)},
                      NamedKeyCase{"<PgUp>", kKey(0, 73)}, NamedKeyCase{"<PgDn>", kKey(0, 81)},
                      NamedKeyCase{"<F1>", kKey(0, 59)}, NamedKeyCase{"<F2>", kKey(0, 60)},
                      NamedKeyCase{"<F3>", kKey(0, 61)}, NamedKeyCase{"<F4>", kKey(0, 62)},
                      NamedKeyCase{"<F5>", kKey(0, 63)}, NamedKeyCase{"<F6>", kKey(0, 64)},
                      NamedKeyCase{"<F7>", kKey(0, 65)}, NamedKeyCase{"<F8>", kKey(0, 66)},
                      NamedKeyCase{"<F9>", kKey(0, 67)}, NamedKeyCase{"<F10>", kKey(0, 68)},
                      NamedKeyCase{"<C-F1>", kKey(0, 94)}, NamedKeyCase{"<C-R>", kKey(18, 19)},
                      NamedKeyCase{"<C-V>", kKey(22, 47)}, NamedKeyCase{"<C-X>", kKey(24, 45)},
                      NamedKeyCase{"<C-C>", KeyInput{InputKind::Interrupt, {}}},
                      NamedKeyCase{"<<", kKey('<', 0)}, NamedKeyCase{"\n", kKey(13, 28)},
                      NamedKeyCase{"\r\n", kKey(13, 28)}, NamedKeyCase{">", kKey('>', 0)},
                      NamedKeyCase{" ", kKey(' ', 0)}, NamedKeyCase{"~", kKey('~', 0)}));

TEST(KeyScript, CharactersAndNamesMixInOrder) {
    const auto keys = parsed("2\n<<x><Up>a<<<Enter>");
    // Pairs of '<' are taken from the left, so the run of three after 'a' is one literal '<' and
    // then the start of the Enter name. The 0 stands for Up, which has no character byte; the
    // braced list keeps it, where a C string would end there. That makes nine keys, with Up at
    // index 5.
    const std::string expectedChars = {'2', 13, '<', 'x', '>', 0, 'a', '<', 13};
    ASSERT_EQ(keys.size(), expectedChars.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key.charCode, static_cast<std::uint8_t>(expectedChars[i])) << i;
    }
    EXPECT_EQ(keys[5].key.scanCode, scan::kUp);
}

TEST(KeyScript, EmptyScriptGivesNoKeys) {
    EXPECT_TRUE(parsed("").empty());
}

struct BadScriptCase {
    // A view carries its length, which the script with a zero byte in the middle needs.
    std::string_view script;
    int line;
    int column;
    const char* messageStart;
};

class BadScripts : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScripts, ReportLineColumnAndCause) {
    // The list starts with one key, so a size of 1 afterwards shows that nothing was added before
    // the fault was met.
    std::deque<KeyInput> keys{characterKey('z')};
    KeyScriptError error;
    EXPECT_FALSE(parseKeyScript(GetParam().script, keys, error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.column, GetParam().column);
    EXPECT_EQ(error.message.rfind(GetParam().messageStart, 0), 0u) << error.message;
    EXPECT_EQ(keys.size(), 1u) << "keys of a bad script must not be half-added";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScripts,
    ::testing::Values(BadScriptCase{"ab<Foo>", 1, 3, "unknown key name <Foo>"},
                      BadScriptCase{"1\n22<enter>", 2, 3, "unknown key name <enter>"},
                      BadScriptCase{"<>", 1, 1, "unknown key name <>"},
                      BadScriptCase{"<F11>", 1, 1, "unknown key name <F11>"},
                      BadScriptCase{"a<Up", 1, 2, "'<' without a closing '>'"},
                      BadScriptCase{"a<Up\n>", 1, 2, "'<' without a closing '>'"},
                      BadScriptCase{"x\r\ny<", 2, 2, "'<' without a closing '>'"},
                      BadScriptCase{"1\n\xc3\xa9", 2, 1, "not an ASCII character (byte 0xC3)"},
                      BadScriptCase{std::string_view("a\0b", 3), 1, 2,
                                    "not an ASCII character (byte 0x00)"}));

class KeyScriptFile : public ::testing::Test {
  protected:
    // The test's name is part of the path, so tests of this fixture running at the same time do
    // not overwrite each other's file.
    void SetUp() override {
        path_ = ::testing::TempDir() + "hydral_key_script_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    // Binary mode keeps line endings as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before a test reads it.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string path_;
};

TEST_F(KeyScriptFile, ReadsTheFile) {
    write("1\n<PgDn>");
    std::deque<KeyInput> keys;
    std::string error;
    ASSERT_TRUE(readKeyScript(path_, keys, error)) << error;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2].key.scanCode, scan::kPageDown);
}

TEST_F(KeyScriptFile, SyntaxErrorNamesFileLineAndColumn) {
    // The two spaces are keys themselves, which puts the bad name at column 3.
    write("1\n  <Bad>");
    std::deque<KeyInput> keys;
    std::string error;
    ASSERT_FALSE(readKeyScript(path_, keys, error));
    EXPECT_EQ(error, "key script '" + path_ +
                         "', line 2, column 3: unknown key name <Bad> "
                         "(write << for a literal <)");
}

TEST_F(KeyScriptFile, MissingFileAndDirectoryAreErrors) {
    std::deque<KeyInput> keys;
    std::string error;
    EXPECT_FALSE(readKeyScript(path_ + ".absent", keys, error));
    EXPECT_NE(error.find("cannot open key script"), std::string::npos) << error;
    EXPECT_FALSE(readKeyScript(::testing::TempDir(), keys, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
}

// An endless source (here /dev/zero) is refused once it passes the bound, instead of being read
// until the memory runs out.
TEST_F(KeyScriptFile, EndlessSourceIsRefusedAtTheBound) {
    std::deque<KeyInput> keys;
    std::string error;
    ASSERT_FALSE(readKeyScript("/dev/zero", keys, error));
    // Zero bytes are also refused as characters, so the exact message shows that the bound is what
    // gets reported.
    EXPECT_EQ(error, "key script '/dev/zero' is longer than 16 MiB");
}

// A file's text taken by other means (the page has it from the browser) is judged as reading the
// file judges it: the same verdict, or the same message, the bound included.
TEST_F(KeyScriptFile, TextTakenByOtherMeansIsJudgedAsTheFile) {
    // 16 shifted left by 20 is 16777216 bytes; one more is the shortest text over the bound.
    const std::string tooLong((std::size_t{16} << 20) + 1, 'a');
    for (const std::string& text : {std::string("1\n<PgDn>"), std::string("1\n  <Bad>"), tooLong}) {
        write(text);
        std::string read;
        std::string readError;
        const bool readOk = readKeyScriptText(path_, read, readError);
        std::string checkError;
        // The two routes are compared with each other, not with fixed texts, so a change to the
        // wording or the bound has to reach both.
        EXPECT_EQ(checkKeyScriptFile(path_, text, checkError), readOk);
        EXPECT_EQ(checkError, readError);
    }
}

}  // namespace
}  // namespace hydral

namespace hydral {
namespace {

TEST(KeyScript, EveryKeyKnowsWhereItsTextStands) {
    std::vector<ScriptKey> keys;
    KeyScriptError error;
    ASSERT_TRUE(parseKeyScript("ab\r\n<Up><<\nx", keys, error)) << error.message;
    struct Place {
        std::size_t begin, end;
        int line, column;
    };
    const Place expected[] = {{0, 1, 1, 1},  {1, 2, 1, 2},   {2, 4, 1, 3},  {4, 8, 2, 1},
                              {8, 10, 2, 5}, {10, 11, 2, 7}, {11, 12, 3, 1}};
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].begin, expected[i].begin);
        EXPECT_EQ(keys[i].end, expected[i].end);
        EXPECT_EQ(keys[i].line, expected[i].line);
        EXPECT_EQ(keys[i].column, expected[i].column);
    }
}

// What the line editor sees of a key: the scan byte of an extended key, else the character byte.
std::pair<bool, int> editorView(const KeyInput& key) {
    // The flag keeps the two kinds of code apart: scan byte 72 is Up, while character 72 is 'H'.
    if (isExtendedKey(key.key)) return {true, key.key.scanCode};
    return {false, key.key.charCode};
}

// Every key a display can deliver is written so that the script types it back as the program
// reads it; a key without a name comes back as a tab, which every reader takes as it takes the
// key itself (the editor ignores both, a pause ends on either).
TEST(KeyScript, WrittenKeysTypeBackWhatTheProgramRead) {
    std::vector<KeyInput> named;
    for (int c = 32; c <= 126; ++c) named.push_back(characterKey(static_cast<std::uint8_t>(c)));
    for (const std::uint8_t c : {charcode::kEnter, charcode::kBackspace, charcode::kCtrlR,
                                 charcode::kCtrlV, charcode::kCtrlX})
        named.push_back(characterKey(c));
    // This Enter may come back with scan byte 28, as a parsed newline does. Only the character
    // byte counts in editorView, so the two still match.
    named.push_back(KeyInput{InputKind::Key, KeyEvent{charcode::kEnter, 0}});  // no scan byte
    for (int sc = scan::kF1; sc <= scan::kF10; ++sc)
        named.push_back(extendedKey(static_cast<std::uint8_t>(sc)));
    for (const std::uint8_t sc :
         {scan::kHome, scan::kUp, scan::kPageUp, scan::kLeft, scan::kRight, scan::kEnd, scan::kDown,
          scan::kPageDown, scan::kInsert, scan::kDelete, scan::kCtrlF1})
        named.push_back(extendedKey(sc));
    named.push_back(KeyInput{InputKind::Key, KeyEvent{224, scan::kUp}});

    // Character 10 is here although Enter is written as a newline: the raw line feed must come
    // back as a tab, not as Enter.
    const std::vector<KeyInput> unnamed = {characterKey(charcode::kTab),
                                           characterKey(charcode::kEscape),
                                           characterKey(1),
                                           characterKey(10),
                                           characterKey(127),
                                           extendedKey(scan::kShiftF1),
                                           extendedKey(scan::kAltF1),
                                           extendedKey(scan::kCtrlF1 + 1),
                                           extendedKey(133)};  // F11

    // The texts are joined without separators, so the parse also shows that no key's text runs
    // into the next one's. Named keys go first, which is why the unnamed ones are found from
    // named.size() on.
    std::string script;
    for (const KeyInput& key : named) script += keyScriptText(key);
    for (const KeyInput& key : unnamed) script += keyScriptText(key);
    std::deque<KeyInput> typed;
    KeyScriptError error;
    ASSERT_TRUE(parseKeyScript(script, typed, error)) << error.message;
    ASSERT_EQ(typed.size(), named.size() + unnamed.size()) << script;
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(editorView(typed[i]), editorView(named[i])) << keyScriptText(named[i]);
    for (std::size_t i = 0; i < unnamed.size(); ++i)
        EXPECT_EQ(editorView(typed[named.size() + i]), editorView(characterKey(charcode::kTab)));
    // The round trip would accept another spelling that parses to the same key, such as the Enter
    // name for a newline, so the exact texts are fixed here.
    EXPECT_EQ(keyScriptText(characterKey('<')), "<<");
    EXPECT_EQ(keyScriptText(characterKey(charcode::kEnter)), "\n");
    EXPECT_EQ(keyScriptText(extendedKey(scan::kPageDown)), "<PgDn>");
}

}  // namespace
}  // namespace hydral
