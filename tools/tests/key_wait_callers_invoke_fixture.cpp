// A program for the test of tools/key_wait_callers.mjs: a wait reached through a virtual call with
// a 64-bit argument made where an exception may pass. The call then goes out to the exception
// helper's JavaScript and back into the module through the trampoline for its signature, which
// takes the 64-bit argument as two halves: the trampoline is on the stack at the wait.
#include <emscripten.h>

#include <stdexcept>

EM_JS(void, fixture_wait, (),
      { Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, 0); }); });

struct Clock {
    virtual ~Clock() = default;
    virtual void rest(long long milliseconds) = 0;
};
struct WaitingClock final : Clock {
    void rest(long long) override { fixture_wait(); }
};

Clock* volatile clock = nullptr;

int main() {
    clock = new WaitingClock;
    try {
        clock->rest(5);
    } catch (const std::exception&) {
        return 2;
    }
    return 0;
}
