// All process-wide signal state of the program lives in this file: the interrupt flag and who
// listens for it, and the pre-built record the fatal-signal and job-control handlers use to give
// the terminal back and take it again.
#include "platform/interrupt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/terminal_restore.h"
#include "platform/write_all.h"

namespace hydral {

namespace {

volatile std::sig_atomic_t gInterruptFlag = 0;

// Ordinary code only (never a handler): how many listeners listen, and what SIGINT did before
// the first of them.
struct InterruptListeners {
    int count = 0;
    struct sigaction previous {};
};
InterruptListeners gListeners;

// SIGINT is among them until an interrupt listener takes it over: a Control-C sent before then
// (at a title page) ends the program the default way, but not with the terminal still raw.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr std::size_t kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// A text written by a handler, copied in before the record is armed.
struct HandlerText {
    char bytes[96] = {};
    std::size_t length = 0;

    void set(std::string_view text) {
        length = text.size() < sizeof bytes ? text.size() : sizeof bytes;
        std::memcpy(bytes, text.data(), length);
    }
    std::string_view view() const { return {bytes, length}; }
};

// Filled in before `armed` is set and read only while it is set, so a handler never sees a
// half-written record.
struct TerminalRestoreRecord {
    volatile std::sig_atomic_t armed = 0;
    volatile std::sig_atomic_t hooksInstalled = 0;
    // The alternate screen is up (not the normal screen with the listing on it).
    volatile std::sig_atomic_t programScreenShown = 0;
    // A stop gave the terminal back and no continue has taken it again.
    volatile std::sig_atomic_t givenBack = 0;
    int settingsFd = -1;
    int textFd = -1;
    termios saved{};
    termios raw{};
    HandlerText restoreText;
    HandlerText enterText;
    // The handlers that were in force before ours (the default, or a sanitizer's), given the
    // signal back once the terminal is restored.
    struct sigaction previous[kFatalSignalCount] = {};
};
TerminalRestoreRecord gRestore;

// Set by the continue handler, taken by the display that draws the screen again.
volatile std::sig_atomic_t gRepaintRequested = 0;

bool isFaultSignal(int signalNumber) {
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
           signalNumber == SIGILL;
}

// Restores the terminal, then lets the signal do what it would have done without us: the earlier
// handler is put back, a fault re-executes the faulting instruction into it, and any other signal
// is raised again (delivered as soon as this handler returns).
void onFatalSignal(int signalNumber) {
    const int savedErrno = errno;
    runTerminalRestore();
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
        if (kFatalSignals[i] == signalNumber)
            ::sigaction(signalNumber, &gRestore.previous[i], nullptr);
    }
    if (!isFaultSignal(signalNumber)) ::raise(signalNumber);
    errno = savedErrno;
}

void onInterruptSignal(int signalNumber) {
    if (gInterruptFlag == 0) {
        gInterruptFlag = 1;
        return;
    }
    const int savedErrno = errno;
    runTerminalRestore();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
    errno = savedErrno;
}

void ignoreSignal(int signalNumber) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(signalNumber, &ignore, nullptr);
}

void installHandler(int signalNumber, void (*handler)(int), int flags, int alsoBlocked = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    if (alsoBlocked != 0) ::sigaddset(&action.sa_mask, alsoBlocked);
    action.sa_flags = flags;
    ::sigaction(signalNumber, &action, nullptr);
}

// Job control. A terminal that is not our controlling terminal (tcgetpgrp fails) has no
// foreground to wait for; on ours, a process continued in the background leaves the terminal to
// the shell until it is brought to the foreground (the next SIGCONT).
bool inForegroundOf(int fd) {
    const pid_t foreground = ::tcgetpgrp(fd);
    return foreground < 0 || foreground == ::getpgrp();
}

void giveTerminalBackForStop() {
    if (gRestore.armed == 0 || gRestore.givenBack != 0) return;
    gRestore.givenBack = 1;
    restoreTerminal(
        gRestore.settingsFd, gRestore.textFd, gRestore.saved,
        gRestore.programScreenShown != 0 ? gRestore.restoreText.view() : std::string_view());
}

// Raw mode again, and the alternate screen if it was up; the screen is then drawn whole. Also
// after a stop that never gave the terminal back (SIGSTOP): the shell may have set its own modes.
void takeTerminalAfterContinue() {
    if (gRestore.armed == 0 || !inForegroundOf(gRestore.settingsFd)) return;
    ::tcsetattr(gRestore.settingsFd, TCSANOW, &gRestore.raw);
    if (gRestore.givenBack != 0 && gRestore.programScreenShown != 0) {
        const std::string_view enter = gRestore.enterText.view();
        writeAllBytes(gRestore.textFd, enter.data(), enter.size());
    }
    gRestore.givenBack = 0;
    gRepaintRequested = 1;
}

// The terminal is given back, then the process stops as it would without us: the signal is
// raised again with its default action and delivered at once. When it returns, the process has
// been continued (or the stop was dropped: an orphaned process group has nobody to continue it)
// and takes the terminal again. SIGCONT is blocked throughout, so its handler never cuts in.
void onStopSignal(int signalNumber) {
    const int savedErrno = errno;
    giveTerminalBackForStop();
    struct sigaction fallback {};
    struct sigaction ours {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, &ours);
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, signalNumber);
    ::raise(signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    ::sigaction(signalNumber, &ours, nullptr);
    takeTerminalAfterContinue();
    errno = savedErrno;
}

// A continue after any stop, Ctrl+Z or not.
void onContinueSignal(int) {
    const int savedErrno = errno;
    takeTerminalAfterContinue();
    errno = savedErrno;
}

// SA_RESTART: a stop in the middle of writing a file must not fail the write; a key wait's poll()
// is woken up all the same (poll is never restarted), so the repaint comes at once.
void installJobControlHooks() {
    struct sigaction previous {};
    ::sigaction(SIGTSTP, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;  // nobody can stop us: a shell without job control
    installHandler(SIGTSTP, onStopSignal, SA_RESTART, SIGCONT);
    installHandler(SIGCONT, onContinueSignal, SA_RESTART, SIGTSTP);
}

void restoreAtExit() {
    runTerminalRestore();
}

void installRestoreHooks() {
    if (gRestore.hooksInstalled != 0) return;
    gRestore.hooksInstalled = 1;
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
        ::sigaction(kFatalSignals[i], nullptr, &gRestore.previous[i]);
        // A signal the parent told us to ignore stays ignored (nohup, for one), and the
        // interrupt listener, once listening, stays in charge of SIGINT.
        const auto handler = gRestore.previous[i].sa_handler;
        if (handler == SIG_IGN || handler == onInterruptSignal) continue;
        installHandler(kFatalSignals[i], onFatalSignal, 0);
    }
    installJobControlHooks();
    std::atexit(restoreAtExit);
}

}  // namespace

InterruptListener::~InterruptListener() {
    stop();
}

void InterruptListener::listen() {
    if (listening_) return;
    listening_ = true;
    if (gListeners.count++ > 0) return;
    ::sigaction(SIGINT, nullptr, &gListeners.previous);
    // No SA_RESTART: a blocking read is woken up so a key wait can notice the request.
    installHandler(SIGINT, onInterruptSignal, 0);
}

void InterruptListener::stop() {
    if (!listening_) return;
    listening_ = false;
    if (--gListeners.count > 0) return;
    ::sigaction(SIGINT, &gListeners.previous, nullptr);
    gInterruptFlag = 0;
}

bool interruptRequested() {
    return gInterruptFlag != 0;
}

bool takeInterruptRequest() {
    if (gInterruptFlag == 0) return false;
    gInterruptFlag = 0;
    return true;
}

void requestInterrupt() {
    gInterruptFlag = 1;
}

void treatBrokenPipesAsWriteFailures() {
    ignoreSignal(SIGPIPE);
}

void treatFileSizeLimitAsWriteFailure() {
    ignoreSignal(SIGXFSZ);
}

void endByDefaultInterrupt() {
    runTerminalRestore();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGINT, &fallback, nullptr);
    sigset_t interrupt;
    ::sigemptyset(&interrupt);
    ::sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    ::raise(SIGINT);
    ::_exit(128 + SIGINT);  // only if the signal could not end us
}

void armTerminalRestore(int settingsFd, int textFd, const termios& saved, const termios& raw,
                        std::string_view enterText, std::string_view restoreText) {
    gRestore.armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRestore.settingsFd = settingsFd;
    gRestore.textFd = textFd;
    gRestore.saved = saved;
    gRestore.raw = raw;
    gRestore.restoreText.set(restoreText);
    gRestore.enterText.set(enterText);
    gRestore.programScreenShown = 1;
    gRestore.givenBack = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRestore.armed = 1;
    installRestoreHooks();
}

void disarmTerminalRestore() {
    gRestore.armed = 0;
}

void closeTerminalRestore() {
    const JobControlHeld held;
    runTerminalRestore();
}

JobControlHeld::JobControlHeld() {
    sigset_t jobControl;
    ::sigemptyset(&jobControl);
    ::sigaddset(&jobControl, SIGTSTP);
    ::sigaddset(&jobControl, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &jobControl, &previous_);
}

JobControlHeld::~JobControlHeld() {
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void restoreTerminal(int settingsFd, int textFd, const termios& saved,
                     std::string_view restoreText) {
    // From a background process group the terminal would stop us (SIGTTOU) instead of being
    // restored; for these few calls that signal is ignored.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &previous);
    writeAllBytes(textFd, restoreText.data(), restoreText.size());
    // TCSAFLUSH drops what was typed but never read, so it does not spill into the shell.
    ::tcsetattr(settingsFd, TCSAFLUSH, &saved);
    ::sigaction(SIGTTOU, &previous, nullptr);
}

void runTerminalRestore() {
    if (gRestore.armed == 0) return;
    gRestore.armed = 0;
    // Given back for a stop: the terminal is the user's (or the shell's) already.
    if (gRestore.givenBack != 0) return;
    restoreTerminal(gRestore.settingsFd, gRestore.textFd, gRestore.saved,
                    gRestore.restoreText.view());
}

void setProgramScreenShown(bool shown) {
    gRestore.programScreenShown = shown ? 1 : 0;
}

bool terminalGivenBack() {
    return gRestore.armed != 0 && gRestore.givenBack != 0;
}

bool takeTerminalInForeground() {
    const JobControlHeld held;
    takeTerminalAfterContinue();
    return !terminalGivenBack();
}

bool takeRepaintRequest() {
    if (gRepaintRequested == 0) return false;
    gRepaintRequested = 0;
    return true;
}

}  // namespace hydral
