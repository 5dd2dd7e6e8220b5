// lighting-left-off.cpp - makes every callback node leave OpenGL lighting
// off, for the tests.
//
// Preloaded (LD_PRELOAD) into a program, it stands in for
// SoCallback::setCallback: the program's own callback is registered inside
// a wrapper that, after each render traversal of the node, switches
// OpenGL lighting off behind the toolkit's back. A callback that tells the
// toolkit its light model is no longer known (the lazy element's reset)
// gets its shapes after it lit all the same; one that does not gets them
// flat, in their plain colour. So a test can see that reset at work.

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoCallback.h>

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

// One program callback is enough: the programs tested with this have one
// callback node.
SoCallbackCB *programCallback = nullptr;

void leaveLightingOff(void *userData, SoAction *action)
{
    programCallback(userData, action);
    if (action->isOfType(SoGLRenderAction::getClassTypeId())) glDisable(GL_LIGHTING);
}

} // namespace

extern "C" void _ZN10SoCallback11setCallbackEPFvPvP8SoActionES0_(SoCallback *self, SoCallbackCB *function, void *userData)
{
    using SetCallback = void (*)(SoCallback *, SoCallbackCB *, void *);
    static SetCallback toolkitSetCallback =
        reinterpret_cast<SetCallback>(dlsym(RTLD_NEXT, "_ZN10SoCallback11setCallbackEPFvPvP8SoActionES0_"));
    programCallback = function;
    toolkitSetCallback(self, function ? leaveLightingOff : nullptr, userData);
}
