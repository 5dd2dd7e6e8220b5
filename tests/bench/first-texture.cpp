// first-texture.cpp - what the first texture costs a program on this
// machine's OpenGL, for the benchmark's notes (tests/bench/README.md).
//
//   first-texture [--mipmaps on|off] [--size N] [--image FILE]
//
// The smallest program that makes a texture: an OpenGL context on a small
// X window, and one glTexImage2D of an N x N image, with the driver asked
// to generate the mipmaps (GL_GENERATE_MIPMAP, as the toolkit asks for a
// texture it shows at its default quality) or not; then a second texture
// made the same way. Each call is timed to its end (glFinish). With
// --image, the toolkit's own image reader first reads that file, timed too.
// One process is one first texture: run it once per case.

#include <Inventor/SbImage.h>
#include <Inventor/SoDB.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double milliseconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

double makeTexture(int size, bool mipmaps)
{
    std::vector<unsigned char> pixels(size_t(size) * size * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 37);
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mipmaps ? GL_TRUE : GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glFinish();
    auto start = std::chrono::steady_clock::now();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
    return milliseconds(start);
}

} // namespace

int main(int argc, char **argv)
{
    bool mipmaps = true;
    int size = 256;
    const char *image = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--mipmaps")) mipmaps = !std::strcmp(argv[i + 1], "on");
        else if (!std::strcmp(argv[i], "--size")) size = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--image")) image = argv[i + 1];
    }

    if (image) {
        SoDB::init();
        auto start = std::chrono::steady_clock::now();
        SbImage read;
        bool ok = read.readFile(image);
        SbVec2s dimensions;
        int components = 0;
        read.getValue(dimensions, components);
        std::printf("read %s: %s, %d x %d x %d, %.2f ms\n", image, ok ? "ok" : "failed", dimensions[0], dimensions[1],
                    components, milliseconds(start));
    }

    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo *visual = glXChooseVisual(x, DefaultScreen(x), attributes);
    if (!visual) {
        std::fprintf(stderr, "no GLX visual\n");
        return 1;
    }
    XSetWindowAttributes wa = {};
    wa.colormap = XCreateColormap(x, RootWindow(x, visual->screen), visual->visual, AllocNone);
    ::Window w = XCreateWindow(x, RootWindow(x, visual->screen), 0, 0, 64, 64, 0, visual->depth, InputOutput,
                               visual->visual, CWColormap, &wa);
    GLXContext context = glXCreateContext(x, visual, nullptr, True);
    glXMakeCurrent(x, w, context);
    std::printf("renderer: %s\n", (const char *)glGetString(GL_RENDERER));

    double first = makeTexture(size, mipmaps);
    double second = makeTexture(size, mipmaps);
    std::printf("size %d, mipmaps %s: first texture %.2f ms, second %.2f ms\n", size, mipmaps ? "on" : "off", first,
                second);

    glXMakeCurrent(x, None, nullptr);
    glXDestroyContext(x, context);
    XDestroyWindow(x, w);
    XCloseDisplay(x);
    return 0;
}
