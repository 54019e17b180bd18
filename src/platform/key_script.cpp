/*
 * Turns script text into keys and keys back into script text. A single reader walks the text, and
 * the parse and check functions are loops over it that differ in what they keep. The file
 * functions load the text under a size limit, check its syntax to build the full error message,
 * and only then parse it into keys. Reading and writing share one table of key names, so a name
 * added there works in both directions.
 */
#include "platform/key_script.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/quoted_argument.h"

namespace hydral {

namespace {

struct NamedKey {
    std::string_view name;
    KeyInput input;
};

// The array size must equal the number of entries. A spare slot would have an empty name, which
// the script text <> would then match. Both lookups take the first match, so two entries for the
// same key would be written back under the earlier name.
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Enter", characterKey(charcode::kEnter)},
    {"BS", characterKey(charcode::kBackspace)},
    {"Del", extendedKey(scan::kDelete)},
    {"Ins", extendedKey(scan::kInsert)},
    {"Home", extendedKey(scan::kHome)},
    {"End", extendedKey(scan::kEnd)},
    {"Left", extendedKey(scan::kLeft)},
    {"Right", extendedKey(scan::kRight)},
    {"Up", extendedKey(scan::kUp)},
    {"Down", extendedKey(scan::kDown)},
    {"PgUp", extendedKey(scan::kPageUp)},
    {"PgDn", extendedKey(scan::kPageDown)},
    {"F1", extendedKey(scan::kF1)},
    {"F2", extendedKey(scan::kF1 + 1)},
    {"F3", extendedKey(scan::kF1 + 2)},
    {"F4", extendedKey(scan::kF1 + 3)},
    {"F5", extendedKey(scan::kF1 + 4)},
    {"F6", extendedKey(scan::kF1 + 5)},
    {"F7", extendedKey(scan::kF1 + 6)},
    {"F8", extendedKey(scan::kF1 + 7)},
    {"F9", extendedKey(scan::kF1 + 8)},
    {"F10", extendedKey(scan::kF10)},
    {"C-F1", extendedKey(scan::kCtrlF1)},
    {"C-R", characterKey(charcode::kCtrlR)},
    {"C-V", characterKey(charcode::kCtrlV)},
    {"C-X", characterKey(charcode::kCtrlX)},
    {"C-C", interruptInput()},
}};

// The match is exact, including case: Up is found, up is not. The pointer refers to the static
// table, so it stays valid after the call.
const NamedKey* findNamedKey(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

std::string hexByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// Far more than any lesson's script; the bound keeps an endless source (a device, a pipe that
// never closes) from filling the memory before the first key is typed.
constexpr std::size_t kMostScriptBytes = std::size_t{16} << 20;
// The text states the limit in words, so it has to change together with kMostScriptBytes.
constexpr char kTooLong[] = " is longer than 16 MiB";

enum class StreamRead { Read, Failed, TooLong };

std::string tooLongError(const std::string& path) {
    return path == "-" ? std::string("the key script on standard input") + kTooLong
                       : "key script " + quotedArgument(path) + kTooLong;
}

StreamRead readWholeStream(std::istream& in, std::string& text) {
    text.clear();
    char chunk[65536];
    // The last, partly filled read sets the fail state but still delivers bytes, which gcount()
    // lets through. For 70000 bytes the loop sees 65536, then 4464, then 0 and ends.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Checked after each chunk, so text exceeds the limit by at most one chunk before reading
        // stops. Exactly 16 MiB is accepted.
        if (text.size() > kMostScriptBytes) return StreamRead::TooLong;
    }
    // A normal end of input also sets the fail state, so only bad() tells a read error from the
    // end.
    return in.bad() ? StreamRead::Failed : StreamRead::Read;
}

bool readScriptText(const std::string& path, std::string& text, std::string& error) {
    if (path == "-") {
        const StreamRead read = readWholeStream(std::cin, text);
        if (read == StreamRead::Read) return true;
        error = read == StreamRead::TooLong ? tooLongError(path)
                                            : "cannot read the key script from standard input";
        return false;
    }
    std::error_code ignored;
    // On POSIX systems opening a directory for reading can succeed and fail only at the first
    // read, so it is caught here with a clearer message. If the test itself fails, it counts as
    // false and the open below reports the problem.
    if (std::filesystem::is_directory(path, ignored)) {
        error = "cannot read key script " + quotedArgument(path) + ": it is a directory";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open key script " + quotedArgument(path) + ": " + std::strerror(errno);
        return false;
    }
    const StreamRead read = readWholeStream(file, text);
    if (read == StreamRead::Read) return true;
    error = read == StreamRead::TooLong ? tooLongError(path)
                                        : "cannot read key script " + quotedArgument(path);
    return false;
}

// Names are quoted back in messages; keep them on one readable line.
std::string printable(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte >= 32 && byte < 127) ? c : '?';
    }
    return out;
}

// Every key of the text, each as what(key), added to keys; on an error keys is left unchanged.
template <typename Keys, typename What>
bool parseInto(std::string_view text, Keys& keys, KeyScriptError& error, What what) {
    KeyScriptReader reader(text);
    Keys parsed;
    ScriptKey key;
    while (reader.next(key, error)) parsed.push_back(what(key));
    // next() returns false both at the end and on an error, and failed() tells the two apart.
    if (reader.failed()) return false;
    // Appends, so keys already in the container stay in front of the new ones.
    keys.insert(keys.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace

// Decides by the byte at at_ and hands over to the matching take function, which moves at_ past
// the key. A failure leaves at_ where it is, so another call would report the same error again.
bool KeyScriptReader::next(ScriptKey& key, KeyScriptError& error) {
    if (at_ >= text_.size()) return false;
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if (byte == '\n') return takeLineEnd(key, 1);
    if (byte == '\r') return takeLineEnd(key, peek(1) == '\n' ? 2 : 1);
    if (byte == '<') return takeAngle(key, error);
    // Control characters other than NUL, line feed and carriage return pass through below as plain
    // character keys, a tab included.
    if (byte == 0 || byte > 127)
        return fail(error, "not an ASCII character (byte " + hexByte(byte) + ")");
    take(key, characterKey(byte), 1);
    return true;
}

bool KeyScriptReader::takeLineEnd(ScriptKey& key, std::size_t length) {
    take(key, characterKey(charcode::kEnter), length);
    ++line_;
    lineStart_ = at_;
    return true;
}

bool KeyScriptReader::takeAngle(ScriptKey& key, KeyScriptError& error) {
    if (peek(1) == '<') {
        take(key, characterKey('<'), 2);
        return true;
    }
    // The search also stops at a line end, so an unclosed < is reported on its own line instead of
    // pairing with a > further down.
    const std::size_t close = text_.find_first_of(">\r\n", at_ + 1);
    if (close == std::string_view::npos || text_[close] != '>')
        return fail(error, "'<' without a closing '>' (write << for a literal <)");
    // For <Up> at offset 0, close is 3, the name is the 2 bytes from offset 1, and the key takes 4
    // bytes.
    const std::string_view name = text_.substr(at_ + 1, close - at_ - 1);
    const NamedKey* named = findNamedKey(name);
    if (named == nullptr)
        return fail(error, "unknown key name <" + printable(name) + "> (write << for a literal <)");
    take(key, named->input, close + 1 - at_);
    return true;
}

void KeyScriptReader::take(ScriptKey& key, const KeyInput& input, std::size_t length) {
    // The start position and column are recorded before at_ advances; in the other order they
    // would describe the next key.
    key = ScriptKey{input, at_, at_ + length, line_, column()};
    at_ += length;
}

char KeyScriptReader::peek(std::size_t offset) const {
    // Past the end this gives NUL, which equals none of the characters the callers compare with,
    // so they need no length check.
    return at_ + offset < text_.size() ? text_[at_ + offset] : '\0';
}

int KeyScriptReader::column() const {
    return static_cast<int>(at_ - lineStart_) + 1;
}

bool KeyScriptReader::fail(KeyScriptError& error, std::string message) {
    error.line = line_;
    error.column = column();
    error.message = std::move(message);
    failed_ = true;
    return false;
}

bool parseKeyScript(std::string_view text, std::vector<ScriptKey>& keys, KeyScriptError& error) {
    return parseInto(text, keys, error, [](const ScriptKey& key) { return key; });
}

bool parseKeyScript(std::string_view text, std::deque<KeyInput>& keys, KeyScriptError& error) {
    return parseInto(text, keys, error, [](const ScriptKey& key) { return key.input; });
}

bool checkKeyScript(std::string_view text, KeyScriptError& error) {
    KeyScriptReader reader(text);
    ScriptKey key;
    while (reader.next(key, error)) {
    }
    return !reader.failed();
}

bool readKeyScriptText(const std::string& path, std::string& text, std::string& error) {
    return readScriptText(path, text, error) && checkKeyScriptFile(path, text, error);
}

bool checkKeyScriptFile(const std::string& path, std::string_view text, std::string& error) {
    // Repeated here because the text may come from a caller that did not use readWholeStream and
    // its limit.
    if (text.size() > kMostScriptBytes) {
        error = tooLongError(path);
        return false;
    }
    KeyScriptError syntax;
    if (checkKeyScript(text, syntax)) return true;
    const std::string where = path == "-" ? std::string("standard input") : quotedArgument(path);
    error = "key script " + where + ", line " + std::to_string(syntax.line) + ", column " +
            std::to_string(syntax.column) + ": " + syntax.message;
    return false;
}

bool readKeyScript(const std::string& path, std::deque<KeyInput>& keys, std::string& error) {
    std::string text;
    if (!readKeyScriptText(path, text, error)) return false;
    KeyScriptError checked;
    // The same text has just passed the same reader, so this parse succeeds and its error goes
    // unused.
    return parseKeyScript(text, keys, checked);
}

// The program tells keys apart as the line editor reads them: an extended key (character byte 0
// or 224) by its scan byte, any other by its character byte.
std::string keyScriptText(const KeyInput& key) {
    // Must come before the extended test: an interrupt has an all-zero key event, and character
    // byte 0 would count as extended.
    if (key.kind == InputKind::Interrupt) return "<C-C>";
    const KeyEvent& event = key.key;
    const bool extended = isExtendedKey(event);
    if (!extended) {
        if (event.charCode == charcode::kEnter) return "\n";
        // Tested before the printable range, which contains < as well. A single < would be read
        // back as the start of a name.
        if (event.charCode == '<') return "<<";
        if (event.charCode >= 32 && event.charCode <= 126)
            return std::string(1, static_cast<char>(event.charCode));
    }
    for (const NamedKey& named : kNamedKeys) {
        const KeyEvent& n = named.input.key;
        // Skips the interrupt entry, whose zero bytes would otherwise match an extended key with
        // scan byte 0.
        if (named.input.kind != InputKind::Key) continue;
        // An extended key may carry character byte 224 while the table holds 0, so only its scan
        // byte is compared: {224, 72} gives <Up>. An ordinary key never has character byte 0, so
        // it cannot match an extended entry.
        const bool same = extended ? n.charCode == 0 && n.scanCode == event.scanCode
                                   : n.charCode == event.charCode;
        if (same) return "<" + std::string(named.name) + ">";
    }
    return "\t";
}

}  // namespace hydral
