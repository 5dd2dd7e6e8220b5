// faulty-cube.cpp - a fault of another kind in the middle of reading a
// scene, for the tests.
//
// Preloaded (LD_PRELOAD) into a program, it stands in for the SoCube
// constructor, which the toolkit's reader calls for each Cube of a file.
// With $EXAMPLES_CUBE_FAULT set to "store" it stores through an address at
// which nothing is mapped; set to "recursion" it calls itself until the
// stack is gone. Neither is the scene's doing, so the program must end with
// SIGSEGV as it would without the suite's reading fix, not with the message
// that fix gives a scene the reader cannot follow.

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::uintptr_t nowhere = 16;  // in the page kept unmapped at 0
volatile int never = -1;

int deeper(int n)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(n);
    if (n == never) return frame[0];
    return deeper(n + 1) + frame[0];
}

} // namespace

extern "C" void _ZN6SoCubeC1Ev(void *self)
{
    const char *fault = std::getenv("EXAMPLES_CUBE_FAULT");
    if (fault && std::strcmp(fault, "store") == 0) *reinterpret_cast<volatile int *>(nowhere) = 1;
    if (fault && std::strcmp(fault, "recursion") == 0) deeper(0);
    using Constructor = void (*)(void *);
    static Constructor toolkitConstructor = reinterpret_cast<Constructor>(dlsym(RTLD_NEXT, "_ZN6SoCubeC1Ev"));
    toolkitConstructor(self);
}
