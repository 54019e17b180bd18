#include "platform/terminal_keys.h"

#include <optional>

namespace hydral {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kCtrlC = '\x03';
constexpr unsigned char kDel = 127;
// A sequence longer than this without its final byte is garbage, not a key.
constexpr std::size_t kLongestSequence = 32;

// Modifier bits of xterm's "1;m" parameter, m - 1.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

struct CsiParameters {
    int first = 1;               // the key number of ESC [ n ~, 1 when absent
    int modifier = 0;            // bits of the second parameter, 0 when absent
    bool privateMarker = false;  // '<', '=', '>' or '?': mouse reports and replies, never keys
};

CsiParameters parseParameters(std::string_view text) {
    CsiParameters parameters;
    if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) {
        parameters.privateMarker = true;
        return parameters;
    }
    int values[2] = {-1, -1};
    std::size_t index = 0;
    for (const char c : text) {
        if (c == ';' || c == ':') {
            if (++index >= 2) break;
        } else if (c >= '0' && c <= '9') {
            int& value = values[index];
            value = value < 0 ? 0 : value;
            if (value < 10000) value = value * 10 + (c - '0');
        }
    }
    if (values[0] >= 0) parameters.first = values[0];
    if (values[1] > 1) parameters.modifier = values[1] - 1;
    return parameters;
}

// F1..F10 (number 0..9) with the PC codes of their modified forms.
KeyInput functionKey(int number, int modifier) {
    return functionKeyInput(number + 1, (modifier & kCtrlBit) != 0, (modifier & kAltBit) != 0,
                            (modifier & kShiftBit) != 0);
}

// Final letters shared by CSI and SS3: cursor keys, Home, End and F1..F4.
std::optional<KeyInput> letterKey(char final, int modifier) {
    switch (final) {
        case 'A':
            return extendedKey(scan::kUp);
        case 'B':
            return extendedKey(scan::kDown);
        case 'C':
            return extendedKey(scan::kRight);
        case 'D':
            return extendedKey(scan::kLeft);
        case 'H':
            return extendedKey(scan::kHome);
        case 'F':
            return extendedKey(scan::kEnd);
        case 'P':
            return functionKey(0, modifier);
        case 'Q':
            return functionKey(1, modifier);
        case 'R':
            return functionKey(2, modifier);
        case 'S':
            return functionKey(3, modifier);
        default:
            return std::nullopt;
    }
}

// ESC [ n ~ (VT220 and xterm; rxvt marks Ctrl with ^, Shift with $ and both with @).
std::optional<KeyInput> numberedKey(int number, int modifier) {
    switch (number) {
        case 1:
        case 7:
            return extendedKey(scan::kHome);
        case 2:
            return extendedKey(scan::kInsert);
        case 3:
            return extendedKey(scan::kDelete);
        case 4:
        case 8:
            return extendedKey(scan::kEnd);
        case 5:
            return extendedKey(scan::kPageUp);
        case 6:
            return extendedKey(scan::kPageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(number - 11, modifier);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(number - 12, modifier);
        default:
            return std::nullopt;
    }
}

// The application keypad (ESC O p .. ESC O y and friends) types what its keys show.
std::optional<KeyInput> keypadKey(char final) {
    if (final >= 'p' && final <= 'y')
        return characterKey(static_cast<std::uint8_t>('0' + (final - 'p')));
    switch (final) {
        case 'M':
            return characterKey(charcode::kEnter);
        case 'j':
            return characterKey('*');
        case 'k':
            return characterKey('+');
        case 'l':
            return characterKey(',');
        case 'm':
            return characterKey('-');
        case 'n':
            return characterKey('.');
        case 'o':
            return characterKey('/');
        default:
            return std::nullopt;
    }
}

bool isParameterByte(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool isIntermediateByte(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F && byte != '$';
}
bool isFinalByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || byte == '$';
}

}  // namespace

void TerminalKeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
    while (!pending_.empty()) {
        const std::size_t used = decodeFront();
        if (used == 0) break;
        pending_.erase(0, used);
    }
}

void TerminalKeyDecoder::finishPending() {
    if (pending_ == std::string(1, kEsc)) decoded_.push_back(characterKey(charcode::kEscape));
    pending_.clear();
}

bool TerminalKeyDecoder::next(KeyInput& key) {
    if (decoded_.empty()) return false;
    key = decoded_.front();
    decoded_.pop_front();
    return true;
}

std::size_t TerminalKeyDecoder::decodeFront() {
    const auto byte = static_cast<unsigned char>(pending_[0]);
    if (byte == static_cast<unsigned char>(kEsc)) return decodeEscape();
    if (byte >= 0x80) return decodeUtf8();
    if (byte == static_cast<unsigned char>(kCtrlC)) {
        decoded_.push_back(interruptInput());
    } else if (byte == '\r' || byte == '\n') {
        decoded_.push_back(characterKey(charcode::kEnter));
    } else if (byte == kDel || byte == charcode::kBackspace) {
        decoded_.push_back(characterKey(charcode::kBackspace));
    } else if (byte != 0) {
        decoded_.push_back(characterKey(byte));
    }
    return 1;
}

std::size_t TerminalKeyDecoder::decodeEscape() {
    if (pending_.size() < 2) return 0;
    const char second = pending_[1];
    if (second == '[') return decodeCsi();
    if (second == 'O') return decodeSs3();
    if (second == kEsc) {
        // ESC ESC: the first was the Esc key on its own (or a Meta prefix); the second starts anew.
        decoded_.push_back(characterKey(charcode::kEscape));
        return 1;
    }
    if (static_cast<unsigned char>(second) >= 0x80) return 1;  // ESC, then a UTF-8 character
    return 2;                                                  // Alt+key
}

std::size_t TerminalKeyDecoder::decodeCsi() {
    // The Linux console writes F1..F5 as ESC [ [ A .. ESC [ [ E.
    if (pending_.size() >= 3 && pending_[2] == '[') {
        if (pending_.size() < 4) return 0;
        const char final = pending_[3];
        if (final >= 'A' && final <= 'E') decoded_.push_back(functionKey(final - 'A', 0));
        return 4;
    }
    std::size_t at = 2;
    while (at < pending_.size() && isParameterByte(static_cast<unsigned char>(pending_[at]))) ++at;
    while (at < pending_.size() && isIntermediateByte(static_cast<unsigned char>(pending_[at])))
        ++at;
    if (at >= pending_.size()) return pending_.size() > kLongestSequence ? pending_.size() : 0;
    const auto final = static_cast<unsigned char>(pending_[at]);
    if (!isFinalByte(final)) return at;  // broken off: drop it, decode the byte that broke it
    const CsiParameters parameters = parseParameters(std::string_view(pending_).substr(2, at - 2));
    if (parameters.privateMarker) return at + 1;
    std::optional<KeyInput> key;
    switch (final) {
        case '~':
            key = numberedKey(parameters.first, parameters.modifier);
            break;
        case '^':
            key = numberedKey(parameters.first, kCtrlBit);
            break;
        case '$':
            key = numberedKey(parameters.first, kShiftBit);
            break;
        case '@':
            key = numberedKey(parameters.first, kCtrlBit | kShiftBit);
            break;
        default:
            key = letterKey(static_cast<char>(final), parameters.modifier);
            break;
    }
    if (key) decoded_.push_back(*key);
    return at + 1;
}

std::size_t TerminalKeyDecoder::decodeSs3() {
    std::size_t at = 2;
    while (at < pending_.size() && pending_[at] >= '0' && pending_[at] <= '9') ++at;
    if (at >= pending_.size()) return pending_.size() > kLongestSequence ? pending_.size() : 0;
    const auto final = static_cast<unsigned char>(pending_[at]);
    if (!isFinalByte(final)) return at;
    const CsiParameters parameters = parseParameters(std::string_view(pending_).substr(2, at - 2));
    // ESC O 5 P: the lone digit is the modifier (older xterm and some others).
    const int modifier = at > 2 ? parameters.first - 1 : 0;
    std::optional<KeyInput> key = letterKey(static_cast<char>(final), modifier);
    if (!key) key = keypadKey(static_cast<char>(final));
    if (key) decoded_.push_back(*key);
    return at + 1;
}

std::size_t TerminalKeyDecoder::decodeUtf8() {
    // The program types ASCII only: a whole non-ASCII character is skipped, not its bytes one
    // by one as stray keys.
    const auto lead = static_cast<unsigned char>(pending_[0]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= pending_.size()) return 0;
        if ((static_cast<unsigned char>(pending_[i]) & 0xC0) != 0x80) return i;
    }
    return length;
}

std::vector<KeyInput> decodeTerminalKeys(std::string_view bytes) {
    TerminalKeyDecoder decoder;
    decoder.feed(bytes);
    decoder.finishPending();
    std::vector<KeyInput> keys;
    KeyInput key;
    while (decoder.next(key)) keys.push_back(key);
    return keys;
}

}  // namespace hydral
