// texture-timer.cpp - times the textures a program makes, for the
// benchmark's notes (tests/bench/README.md).
//
// Preloaded (LD_PRELOAD) into a program, it stands in for glTexImage2D and
// glTexParameteri: it prints on standard error how long each texture image
// took to make and whether the toolkit asked the driver to generate its
// mipmaps (GL_GENERATE_MIPMAP), and the moment of the first buffer swap.
// With EXAMPLES_NO_MIPMAP_GENERATION=1 it turns that request off, so the
// same program, the same image and the same call are timed without it:
//
//   cd build/examples/brick-cube
//   LD_PRELOAD=../../tests/bench/libexamples_texture_timer.so ./brick-cube
//   EXAMPLES_NO_MIPMAP_GENERATION=1 LD_PRELOAD=... ./brick-cube

#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const auto loaded = std::chrono::steady_clock::now();  // about when the program started
double msSinceStart()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loaded).count();
}
const bool noGeneration = [] {
    const char *v = std::getenv("EXAMPLES_NO_MIPMAP_GENERATION");
    return v && v[0] == '1';
}();

} // namespace

extern "C" void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    using Call = void (*)(GLenum, GLenum, GLint);
    static Call toolkitCall = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "glTexParameteri"));
    if (name == GL_GENERATE_MIPMAP) {
        std::fprintf(stderr, "texture-timer: GL_GENERATE_MIPMAP %d%s\n", value, noGeneration ? ", turned off" : "");
        if (noGeneration) value = GL_FALSE;
    }
    toolkitCall(target, name, value);
}

extern "C" void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                             GLenum format, GLenum type, const void *pixels)
{
    using Call = void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *);
    static Call toolkitCall = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "glTexImage2D"));
    double from = msSinceStart();
    toolkitCall(target, level, internal, width, height, border, format, type, pixels);
    std::fprintf(stderr, "texture-timer: %.1f ms: glTexImage2D level %d, %d x %d: %.2f ms\n", from, level, width, height,
                 msSinceStart() - from);
}

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    using Swap = void (*)(Display *, GLXDrawable);
    static Swap toolkitSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static bool first = true;
    toolkitSwap(display, drawable);
    if (first) std::fprintf(stderr, "texture-timer: %.1f ms: first buffer swap\n", msSinceStart());
    first = false;
}
