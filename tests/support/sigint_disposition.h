#pragma once
// What SIGINT does in this process now: the handler, SIG_DFL or SIG_IGN. Tests compare it before
// and after a session to see that nothing of the session's signal handling stays behind.
#include <signal.h>

namespace hydral::testing {

using SignalHandler = void (*)(int);

inline SignalHandler sigintDisposition() {
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

}  // namespace hydral::testing
