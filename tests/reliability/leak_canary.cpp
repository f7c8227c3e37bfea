// Leaks one block on purpose. Run by ctest in the sanitizer build, it must be reported: the
// proof that LeakSanitizer watches every test of the run, and that nothing in the test
// environment turned it off.
#include <cstdio>

int main() {
    volatile char* lost = new char[64];
    lost[0] = 1;
    lost = nullptr;
    std::puts("leak canary: one block of 64 bytes left unfreed");
    return 0;
}
