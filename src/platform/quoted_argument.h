#pragma once
// An argument as a one-line message shows it: between single quotes, every character that would
// break the line or steer the terminal written out as an escape.
#include <string>
#include <string_view>

namespace hydral {

// 'text', with a backslash doubled and, as \xHH, each control character (C0, DEL, and C1 in
// UTF-8) and each byte that is not part of a well-formed UTF-8 character. Ordinary text, accented
// letters included, comes back as it was typed.
std::string quotedArgument(std::string_view text);

}  // namespace hydral
