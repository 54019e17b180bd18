/*
 * Resets the display through the kit, and on interruption then writes the closing messages.
 */
#include "screen/interruption.h"

namespace hydral {

namespace {
constexpr int kTextPage = 0;
}

void shutdownScreen(Kit& kit) {
    kit.stopEvents();
    kit.displayPage(kTextPage);
    kit.clearTextScreen();
}

void onInterrupt(Kit& kit, std::ostream& out) {
    shutdownScreen(kit);
    out << kControlCMessage << '\n' << kTerminatingMessage << '\n';
    // Ending a line with '\n' does not by itself flush the stream.
    out.flush();
}

}  // namespace hydral
