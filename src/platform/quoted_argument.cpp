/*
 * Builds the quoted form in one pass from left to right. Each step classifies the byte at the
 * current position, appends it as it is or escaped, and moves on by exactly the bytes it used.
 * Bytes from 0x80 up are first measured as UTF-8, and that length decides between copying and
 * escaping.
 */
#include "platform/quoted_argument.h"

#include <cstddef>
#include <cstdio>

namespace hydral {

namespace {

void appendEscaped(std::string& quoted, unsigned char byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    quoted += escape;
}

// The length of the well-formed UTF-8 character at `at` (overlong forms, surrogates and code
// points beyond U+10FFFF are not), 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range narrows for some leads: E0 80 80 would be overlong, and ED A0 80
        // would be the surrogate U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a text ending in E2 82 lacks its third byte and gives 0.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// U+0080..U+009F, which some terminals take as commands.
bool isC1Control(std::string_view text, std::size_t at) {
    // Reads two bytes, so call it only where utf8Length gave 2.
    return static_cast<unsigned char>(text[at]) == 0xC2 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string quotedArgument(std::string_view text) {
    std::string quoted = "'";
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            appendEscaped(quoted, byte);
            ++at;
        } else if (byte == '\\') {
            quoted += "\\\\";
            ++at;
        } else if (byte < 0x80) {
            quoted += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = utf8Length(text, at);
                   length == 0 || (length == 2 && isC1Control(text, at))) {
            // A malformed sequence gives up one byte only, so the next is judged afresh: E2 41
            // becomes \xE2 and then A. The well-formed C2 85 becomes \xC2\x85.
            for (std::size_t i = 0; i < (length == 0 ? 1 : length); ++i)
                appendEscaped(quoted, static_cast<unsigned char>(text[at + i]));
            at += length == 0 ? 1 : length;
        } else {
            quoted.append(text.substr(at, length));
            at += length;
        }
    }
    return quoted + "'";
}

}  // namespace hydral
