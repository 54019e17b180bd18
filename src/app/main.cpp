#include <cstdio>

int main() {
    std::puts("hydral: nothing built yet");
    return 0;
}
