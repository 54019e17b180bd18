#pragma once
// The last-resort restore of a terminal left in raw mode: run from signal handlers (SIGTERM,
// SIGHUP, crashes, an unanswered second Control-C) and at exit, so no road out of the program
// leaves the user's terminal unusable. Job control goes the same way: a stop (SIGTSTP, from
// Ctrl+Z or from outside) gives the terminal back before the process stops, and SIGCONT takes it
// again. Private to the platform layer.
#include <signal.h>

#include <string_view>

struct termios;

namespace hydral {

// Remembers the terminal (settingsFd gets the saved settings back and the raw ones again after a
// stop, textFd the text that leaves the alternate screen and the text that takes it again), then
// installs the handlers for the fatal and the job-control signals and the exit hook (once). The
// program's screen counts as shown.
void armTerminalRestore(int settingsFd, int textFd, const termios& saved, const termios& raw,
                        std::string_view enterText, std::string_view restoreText);

// Forgets the terminal without touching it (it was never changed).
void disarmTerminalRestore();

// The orderly close: puts the armed terminal back (unless a stop gave it back already) and
// forgets it.
void closeTerminalRestore();

// Writes restoreText to textFd and puts the saved settings back on settingsFd, even from a
// background process group; async-signal-safe.
void restoreTerminal(int settingsFd, int textFd, const termios& saved,
                     std::string_view restoreText);

// Puts the armed terminal back (once); async-signal-safe (write(2) and tcsetattr only).
void runTerminalRestore();

// Whether the alternate screen with the program's picture is what the terminal shows (not the
// normal screen, as while the variable listing stands there). A stop leaves the alternate screen
// and a continue takes it again only while it is.
void setProgramScreenShown(bool shown);

// The terminal was given back for a stop and has not been taken again (the process runs on in
// the background, or has not noticed the continue yet): nothing may be drawn on it.
bool terminalGivenBack();

// A job continued in the background and then brought to the foreground gets no signal: the
// shell only hands it the terminal. Takes the terminal given back for the stop again, as a
// continue in the foreground does, once the process is in the foreground; whether the terminal
// is the program's now.
bool takeTerminalInForeground();

// Whether the process was continued after a stop since the last call: the screen must be drawn
// whole. The request is answered with that.
bool takeRepaintRequest();

// Holds SIGTSTP and SIGCONT back while it lives: a stop or a continue that comes meanwhile is acted
// on afterwards, so it never finds the screen half switched or the terminal half closed.
class JobControlHeld {
  public:
    JobControlHeld();
    ~JobControlHeld();
    JobControlHeld(const JobControlHeld&) = delete;
    JobControlHeld& operator=(const JobControlHeld&) = delete;

  private:
    sigset_t previous_{};
};

}  // namespace hydral
