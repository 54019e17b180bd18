#include "screen/interruption.h"

#include <cstdlib>
#include <iostream>

namespace hydral {

namespace {
constexpr int kTextPage = 0;
}

void shutdownScreen(Kit& kit) {
    kit.stopEvents();
    kit.displayPage(kTextPage);
    kit.clearTextScreen();
}

void reportInterrupt(Kit& kit, std::ostream& out) {
    shutdownScreen(kit);
    out << kControlCMessage << '\n' << kTerminatingMessage;
    out.flush();
}

void onInterrupt(Kit& kit, int exitStatus) {
    reportInterrupt(kit, std::cout);
    std::exit(exitStatus);
}

}  // namespace hydral
