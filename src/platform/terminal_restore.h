#pragma once
// The last-resort restore of a terminal left in raw mode: run from signal handlers (SIGTERM,
// SIGHUP, crashes, an unanswered second Control-C) and at exit, so no road out of the program
// leaves the user's terminal unusable. Private to the platform layer.
#include <string_view>

struct termios;

namespace hydral {

// Remembers the terminal (settingsFd gets the saved settings back, textFd the text that leaves the
// alternate screen), then installs the handlers for the fatal signals and the exit hook (once).
void armTerminalRestore(int settingsFd, int textFd, const termios& saved,
                        std::string_view restoreText);

// The orderly close has restored the terminal itself: forget it.
void disarmTerminalRestore();

// Writes restoreText to textFd and puts the saved settings back on settingsFd, even from a
// background process group; async-signal-safe.
void restoreTerminal(int settingsFd, int textFd, const termios& saved,
                     std::string_view restoreText);

// Puts the armed terminal back (once); async-signal-safe (write(2) and tcsetattr only).
void runTerminalRestore();

}  // namespace hydral
