#pragma once
// Choosing and opening the display (--display window|terminal|headless).
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace hydral {

enum class DisplayKind { Window, Terminal, Headless, Canvas };

// The display to use when none is asked for: in a web page its canvas; else the window when one
// can be opened, else the terminal when standard input and output are terminals. Standard input
// may instead carry the key script (scriptOnStandardInput): the user then types on at the
// terminal itself. Nullopt, with a one-line message that names --display headless, when there is
// neither.
std::optional<DisplayKind> chooseDefaultDisplay(bool scriptOnStandardInput, std::string& error);

// Opens the display. Null, with a one-line message, when it cannot be opened.
std::unique_ptr<Display> makeDisplay(DisplayKind kind, std::string& error);

}  // namespace hydral
