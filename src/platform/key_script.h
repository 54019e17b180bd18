#pragma once
// Key scripts: keys typed before the keyboard, from a text file. Every character stands for its
// key and a newline is Enter; <Name> names a key (<Enter>, <BS>, <Del>, <Ins>, <Home>, <End>,
// <Left>, <Right>, <Up>, <Down>, <PgUp>, <PgDn>, <F1>..<F10>, <C-F1>, <C-R>, <C-V>, <C-X>, and
// <C-C>, the interrupt); << is a literal <.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace hydral {

// Where a script went wrong: 1-based line and column (in bytes) and what was found there.
struct KeyScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

// A key of a script and where its text stands: bytes [begin, end) of the script, which starts at
// the 1-based line and column.
struct ScriptKey {
    KeyInput input;
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 1;
    int column = 1;
};

// Reads a script one key at a time, keeping nothing but its place in the text, which must
// outlive it.
class KeyScriptReader {
  public:
    explicit KeyScriptReader(std::string_view text) : text_(text) {}
    // The next key. False at the end of the text, and at the first text that is no key (error
    // says where and what; failed() is then true).
    bool next(ScriptKey& key, KeyScriptError& error);
    bool failed() const { return failed_; }

  private:
    bool takeLineEnd(ScriptKey& key, std::size_t length);
    bool takeAngle(ScriptKey& key, KeyScriptError& error);
    void take(ScriptKey& key, const KeyInput& input, std::size_t length);
    char peek(std::size_t offset) const;
    int column() const;
    bool fail(KeyScriptError& error, std::string message);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
    bool failed_ = false;
};

// Whether the whole text is a script; if not, error says where it goes wrong.
bool checkKeyScript(std::string_view text, KeyScriptError& error);

// Parses a script into keys. A carriage return followed by a line feed counts as one Enter, so a
// script saved with DOS line ends types what it shows. On error, keys is left unchanged.
bool parseKeyScript(std::string_view text, std::deque<KeyInput>& keys, KeyScriptError& error);
bool parseKeyScript(std::string_view text, std::vector<ScriptKey>& keys, KeyScriptError& error);

// Reads and parses the script in the file at path ("-": standard input). On failure, error is a
// one-line message naming the file and, for a syntax error, the line and column.
bool readKeyScript(const std::string& path, std::deque<KeyInput>& keys, std::string& error);
// The same check, keeping the script's text instead of its keys (a key takes several times the
// bytes of its text).
bool readKeyScriptText(const std::string& path, std::string& text, std::string& error);
// Checks text, the contents of the script file at path read by other means (the page has it from
// the browser), as readKeyScriptText would judge the file: on failure, error is its message.
bool checkKeyScriptFile(const std::string& path, std::string_view text, std::string& error);

// The text a script types key with: its character, << for <, a newline for Enter, <Name> for a
// named key. A key the syntax has no name for (a function key above F10, a control character
// other than the named ones) is written as a tab: the program takes all of them alike, since the
// line editor ignores each of them and a pause ends on any key.
std::string keyScriptText(const KeyInput& key);

}  // namespace hydral
