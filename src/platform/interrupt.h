#pragma once
// The interrupt request: the one process-wide flag a signal handler may set. Control-C (SIGINT,
// or the key itself in the terminal and the window) sets it; the kit polls it before presents and
// while waiting for keys, and then runs the program's interrupt path.
namespace hydral {

// Installs the SIGINT handler that sets the flag. A second SIGINT while the first is still
// unanswered means the program is not listening: the terminal is restored and the process ends
// with the default action of SIGINT. Safe to call more than once.
void installInterruptSignal();

bool interruptRequested();

// Sets the flag from ordinary code: a display saw Control-C or its window being closed.
void requestInterrupt();

// Clears the flag (tests that provoke interrupts one after the other).
void clearInterruptRequest();

// Ends the process the way an unanswered SIGINT does (killed by the signal, as the shell expects
// of Control-C), after giving back a terminal still in raw mode. For interrupts that come before
// the program has its own interrupt path in place.
[[noreturn]] void endByDefaultInterrupt();

}  // namespace hydral
