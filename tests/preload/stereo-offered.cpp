// stereo-offered.cpp - a display that offers stereo but grants none, for
// the tests.
//
// Preloaded (LD_PRELOAD) into a program, it stands in for
// glXChooseFBConfig and answers a request for stereo buffers with the
// configurations that match the rest of the request: asked whether the X
// server has a stereo configuration at all, a program hears that it has;
// an OpenGL area made for stereo gets an ordinary one. So a viewer's quad
// buffer stereo, chosen in its menu, goes the whole way through the
// toolkit (new OpenGL areas asking for stereo, then its fall back to none)
// on a server that has no stereo to give, as on Xvfb.

#include <GL/glx.h>

#include <dlfcn.h>

#include <vector>

extern "C" GLXFBConfig *glXChooseFBConfig(Display *display, int screen, const int *attributes, int *found)
{
    using Choose = GLXFBConfig *(*)(Display *, int, const int *, int *);
    static const Choose mesa = reinterpret_cast<Choose>(dlsym(RTLD_NEXT, "glXChooseFBConfig"));
    if (!mesa) return nullptr;
    std::vector<int> without;
    for (const int *a = attributes; a && *a != None; a += 2)
        if (a[0] != GLX_STEREO) without.insert(without.end(), {a[0], a[1]});
    without.push_back(None);
    return mesa(display, screen, without.data(), found);
}
