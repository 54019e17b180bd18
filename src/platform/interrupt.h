#pragma once
// The interrupt request: the one process-wide flag a signal handler may set. Control-C (SIGINT,
// or the key itself in the terminal and the window) sets it; the kit takes it at its next present
// or key wait and turns it into the exception that ends the dialogue.
namespace hydral {

// SIGINT as the interrupt request for as long as a listener listens: the signal then only sets
// the flag. A second SIGINT while the first is still unanswered means the program is not
// listening: the terminal is restored and the process ends with the default action of SIGINT.
// When the last listener stops, SIGINT gets back the disposition it had before the first, and a
// request nobody took is dropped, so a second session in the same process starts as the first.
class InterruptListener {
  public:
    InterruptListener() = default;
    ~InterruptListener();
    InterruptListener(const InterruptListener&) = delete;
    InterruptListener& operator=(const InterruptListener&) = delete;

    // Safe to call more than once.
    void listen();
    void stop();

  private:
    bool listening_ = false;
};

bool interruptRequested();

// Whether an interrupt was requested; the request is answered with that (the flag is clear).
bool takeInterruptRequest();

// Sets the flag from ordinary code: a display saw Control-C or its window being closed.
void requestInterrupt();

// From now on a write into a pipe whose reader has gone (`| head`, a pager quit early) fails with
// EPIPE, as a write to a full disk fails, instead of killing the process with the terminal still
// raw: the writer says so and the session goes on.
void treatBrokenPipesAsWriteFailures();

// From now on a write past the file-size limit (`ulimit -f`, RLIMIT_FSIZE) fails with EFBIG, as a
// write to a full disk fails, instead of killing the process in the middle of a key it was
// keeping: the writer takes back what it half wrote and says so.
void treatFileSizeLimitAsWriteFailure();

// Ends the process the way an unanswered SIGINT does (killed by the signal, as the shell expects
// of Control-C), after giving back a terminal still in raw mode. For an interrupt that came before
// the program had its own interrupt road in place (a title page).
[[noreturn]] void endByDefaultInterrupt();

}  // namespace hydral
