#pragma once
// Choosing and opening the display (--display window|terminal|headless). A new display is a
// kind here, a name in the table (if it can be asked for) and a case in makeDisplay.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace hydral {

enum class DisplayKind { Window, Terminal, Headless, Canvas };

// The displays that can be asked for by name (--display NAME), in the order the usage names them.
// A page's canvas has no name: it is the display wherever there is a page.
struct NamedDisplay {
    const char* name;
    DisplayKind kind;
};
inline constexpr std::array<NamedDisplay, 3> kNamedDisplays = {{
    {"window", DisplayKind::Window},
    {"terminal", DisplayKind::Terminal},
    {"headless", DisplayKind::Headless},
}};

// The display of that name; nullopt for none.
std::optional<DisplayKind> displayNamed(const std::string& name);
// The names as a message lists them: "window, terminal or headless".
std::string displayNamesInWords();

// The display to use when none is asked for: in a web page its canvas; else the window when one
// can be opened, else the terminal when standard input and output are terminals. Standard input
// may instead carry the key script (scriptOnStandardInput): the user then types on at the
// terminal itself. Nullopt, with a one-line message that names --display headless, when there is
// neither.
std::optional<DisplayKind> chooseDefaultDisplay(bool scriptOnStandardInput, std::string& error);

// Opens the display. Null, with a one-line message, when it cannot be opened.
std::unique_ptr<Display> makeDisplay(DisplayKind kind, std::string& error);

}  // namespace hydral
