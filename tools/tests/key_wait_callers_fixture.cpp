// A program for the test of tools/key_wait_callers.mjs: two classes whose virtual calls have the
// same signature, one of which waits, and two functions that the optimiser makes identical.
#include <emscripten.h>

EM_JS(void, fixture_wait, (),
      { Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, 0); }); });

struct Screen {
    virtual ~Screen() = default;
    virtual void show(int row) = 0;
};
struct WaitingScreen final : Screen {
    void show(int) override { fixture_wait(); }
};

struct Counter {
    virtual ~Counter() = default;
    virtual void add(int n) = 0;
};
struct Tally final : Counter {
    int total = 0;
    void add(int n) override { total += n; }
};

struct OnScreen {
    Screen* screen;
};
struct OnCounter {
    Counter* counter;
};

// The same machine code: a call through the first slot after the destructors, with 1. Called
// through pointers, so that neither is inlined and the optimiser keeps one for both.
// (The optimiser keeps the first of identical functions, here the one that cannot wait.)
void addOne(void* c) {
    static_cast<OnCounter*>(c)->counter->add(1);
}
void showOne(void* s) {
    static_cast<OnScreen*>(s)->screen->show(1);
}
// A call of the very signature of Screen::show that can only reach Tally::add.
void addThree(void* c) {
    static_cast<OnCounter*>(c)->counter->add(1);
    static_cast<OnCounter*>(c)->counter->add(2);
}

void (*volatile steps[])(void*) = {showOne, addOne, addThree};

int main() {
    OnScreen s{new WaitingScreen};
    OnCounter c{new Tally};
    steps[0](&s);
    steps[1](&c);
    steps[2](&c);
    return static_cast<Tally*>(c.counter)->total == 4 ? 0 : 1;
}
