#include "model/variable_keys.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "model/variable_catalogue.h"

namespace hydral {

namespace {

struct KeyOfCode {
    int code;
    std::string_view key;
};

// Generated at build time from the name constants of the catalogue, as {kDietSodium,
// "diet_sodium"}: the compiler checks each constant against the header.
constexpr KeyOfCode kKeys[] = {
#include "model/variable_keys.inc"
};

constexpr bool keysFollowTheCodes() {
    int code = 1;
    for (const KeyOfCode& k : kKeys)
        if (k.code != code++) return false;
    return code == kVariableCount + 1;
}
static_assert(keysFollowTheCodes(), "one key per code, in code order");

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// "V48" or "v48": the digits without a sign, a point or a leading zero.
std::optional<int> codeLabel(std::string_view text) {
    if (text.size() < 2 || lowerAscii(text[0]) != 'v' || text[1] == '0') return std::nullopt;
    int code = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        code = code * 10 + (text[i] - '0');
        if (code > kVariableCount) return std::nullopt;
    }
    return code;
}

}  // namespace

std::string_view variableKey(int code) {
    assert(code >= 1 && code <= kVariableCount);
    return kKeys[code - 1].key;
}

std::optional<int> findVariable(std::string_view text) {
    if (const std::optional<int> code = codeLabel(text)) return code;
    for (const KeyOfCode& k : kKeys)
        if (sameIgnoringCase(text, k.key)) return k.code;
    return std::nullopt;
}

}  // namespace hydral
