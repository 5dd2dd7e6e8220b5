// frame-counter.cpp - counts the pictures a program puts on the screen, for
// the tests.
//
// Preloaded (LD_PRELOAD) into a windowed program, it stands in for
// glXSwapBuffers, through which every finished frame of an OpenGL area
// reaches the screen: it counts the call and hands it on. About ten times a
// second it appends "SECONDS FRAMES" (a steady clock, the frames so far) to
// the file $EXAMPLES_FRAME_LOG, so a test reads the frame rate from it.
// With EXAMPLES_FRAME_LOG_EVERY=1 it writes a line after every frame, so
// the benchmark knows when each one reached the screen.

#include <GL/glx.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

} // namespace

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    using Swap = void (*)(Display *, GLXDrawable);
    static Swap toolkitSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static long frames = 0;
    static double logged = 0;
    static const char *every = std::getenv("EXAMPLES_FRAME_LOG_EVERY");
    static const double spacing = every && every[0] == '1' ? 0 : 0.1;

    toolkitSwap(display, drawable);
    ++frames;
    double t = now();
    const char *log = std::getenv("EXAMPLES_FRAME_LOG");
    if (log && *log && (frames == 1 || t - logged >= spacing)) {
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "%.6f %ld\n", t, frames);
            std::fclose(file);
        }
        logged = t;
    }
}
