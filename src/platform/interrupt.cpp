// All process-wide signal state of the program lives in this file: the interrupt flag and who
// listens for it, and the pre-built record the fatal-signal handlers use to give the terminal back.
#include "platform/interrupt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

// Filled in before `armed` is set and read only while it is set, so a handler never sees a
// half-written record.
struct TerminalRestoreRecord {
    volatile std::sig_atomic_t armed = 0;
    volatile std::sig_atomic_t hooksInstalled = 0;
    int settingsFd = -1;
    int textFd = -1;
    termios saved{};
    char text[96] = {};
    std::size_t length = 0;
    // The handlers that were in force before ours (the default, or a sanitizer's), given the
    // signal back once the terminal is restored.
    struct sigaction previous[kFatalSignalCount] = {};
};
TerminalRestoreRecord gRestore;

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

void installHandler(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signalNumber, &action, nullptr);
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

void armTerminalRestore(int settingsFd, int textFd, const termios& saved,
                        std::string_view restoreText) {
    gRestore.armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRestore.settingsFd = settingsFd;
    gRestore.textFd = textFd;
    gRestore.saved = saved;
    gRestore.length =
        restoreText.size() < sizeof gRestore.text ? restoreText.size() : sizeof gRestore.text;
    std::memcpy(gRestore.text, restoreText.data(), gRestore.length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRestore.armed = 1;
    installRestoreHooks();
}

void disarmTerminalRestore() {
    gRestore.armed = 0;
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
    restoreTerminal(gRestore.settingsFd, gRestore.textFd, gRestore.saved,
                    std::string_view(gRestore.text, gRestore.length));
}

}  // namespace hydral
