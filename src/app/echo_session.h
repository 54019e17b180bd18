#pragma once
// A plain line-editor session on the text rows, so that every display can be tried by hand: a
// line typed on row 23 is shown on row 18. It ends only through the interrupt path.
#include <functional>

#include "graphics/kit.h"
#include "graphics/startup.h"

namespace hydral {

inline constexpr char kEchoInvitation[] =
    " Type a line and press ENTER to see it above; Control-C ends";

// beforeExit runs on the interrupt path before the display closes (the screenshot, the log).
[[noreturn]] void runEchoSession(Kit& kit, const GraphicsStartup& startup,
                                 std::function<void()> beforeExit);

}  // namespace hydral
