/*
 * Turns a name or the surroundings into a DisplayKind, and a kind into an open display. A caller
 * gets the kind from displayNamed or chooseDefaultDisplay and passes it to makeDisplay. No state
 * is kept in between, so a kind that was chosen can still fail to open.
 */
#include "platform/display_factory.h"

#include "platform/canvas_display.h"
#include "platform/headless_display.h"
#include "platform/terminal_display.h"
#include "platform/window_display.h"

namespace hydral {

namespace {
constexpr const char* kNoDisplay =
    "no display: no window can be opened and standard input and output are not a terminal "
    "(use --display headless)";
}  // namespace

std::optional<DisplayKind> displayNamed(const std::string& name) {
    for (const NamedDisplay& display : kNamedDisplays)
        if (name == display.name) return display.kind;
    return std::nullopt;
}

std::string displayNamesInWords() {
    std::string words;
    for (std::size_t i = 0; i < kNamedDisplays.size(); ++i) {
        // With three names, i = 1 puts ", " before the second and i = 2, where i + 1 is 3, puts "
        // or " before the last.
        if (i > 0) words += i + 1 == kNamedDisplays.size() ? " or " : ", ";
        words += kNamedDisplays[i].name;
    }
    return words;
}

std::optional<DisplayKind> chooseDefaultDisplay(bool scriptOnStandardInput, std::string& error) {
    if (canvasDisplayAvailable()) return DisplayKind::Canvas;
    if (windowDisplayAvailable()) return DisplayKind::Window;
    if (standardStreamsAreTerminals()) return DisplayKind::Terminal;
    // Reached when the streams are not both terminals: with a script on standard input, output
    // alone decides.
    if (scriptOnStandardInput && standardOutputIsATerminal()) return DisplayKind::Terminal;
    error = kNoDisplay;
    return std::nullopt;
}

std::unique_ptr<Display> makeDisplay(DisplayKind kind, std::string& error) {
    switch (kind) {
        case DisplayKind::Window:
            return WindowDisplay::open(error);
        case DisplayKind::Terminal:
            return TerminalDisplay::open(error);
        case DisplayKind::Headless:
            return std::make_unique<HeadlessDisplay>();
        case DisplayKind::Canvas:
            return CanvasDisplay::open(error);
    }
    error = "unknown display";
    return nullptr;
}

}  // namespace hydral
