// qt-offscreen-contexts.cpp - see qt-offscreen-contexts.h.
//
// The toolkit drives an offscreen context through four calls: create one
// of a given size, make it current, go back to whatever was current
// before, and destroy it. Between the second and the third it renders and
// reads the pixels back with glReadPixels, so the framebuffer object must
// be bound for exactly that span.

#include "qt-offscreen-contexts.h"

// Qt's OpenGL headers before the toolkit's: the other way round, Qt's own
// copy of the GL extension header redefines what the system's defined.
#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
// Qt 5 has the framebuffer object in QtGui, Qt 6 in QtOpenGL.
#include <QOpenGLFramebufferObject>

#include <Inventor/C/basic.h>
#include <Inventor/C/glue/gl.h>

// What follows leans on how Coin 4.0.0 lays out and reads its own offscreen
// context record (see OffscreenContext). Another version may read it
// differently, so it is not built there unchecked.
#if COIN_MAJOR_VERSION != 4 || COIN_MINOR_VERSION != 0 || COIN_MICRO_VERSION != 0
#endif

namespace {

struct OffscreenContext {
    // Coin 4.0.0 takes the pointer handed to it for its own GLX context
    // record when it asks for the largest offscreen size, and reads that
    // record's fields. Zeros there read as "no display, no pbuffer", and the
    // toolkit goes on with the limits of OpenGL itself; so the record
    // starts with more zeros than the toolkit's own record is long.
    unsigned char zerosForTheToolkit[512] = {};
    QOffscreenSurface surface;
    QOpenGLContext context;  // declared after the surface: destroyed before it
    QOpenGLFramebufferObject *target = nullptr;
    // What was current when this context was made current, to go back to.
    QOpenGLContext *previous = nullptr;
    QSurface *previousSurface = nullptr;
};

bool enter(OffscreenContext *c)
{
    c->previous = QOpenGLContext::currentContext();
    c->previousSurface = c->previous ? c->previous->surface() : nullptr;
    return c->context.makeCurrent(&c->surface);
}

void leave(OffscreenContext *c)
{
    if (c->previous && c->previous != &c->context && c->previousSurface)
        c->previous->makeCurrent(c->previousSurface);
    else
        c->context.doneCurrent();
    c->previous = nullptr;
    c->previousSurface = nullptr;
}

void destroy(OffscreenContext *c)
{
    if (c->target && enter(c)) {
        delete c->target;  // GL objects go with their context current
        leave(c);
    }
    delete c;
}

cc_glglue_offscreen_data createContext(unsigned int width, unsigned int height)
{
    if (!QGuiApplication::instance() || width == 0 || height == 0) return nullptr;
    OffscreenContext *c = new OffscreenContext;
    c->surface.create();
    if (!c->surface.isValid() || !c->context.create() || !enter(c)) {
        destroy(c);
        return nullptr;
    }
    // The renderer needs a depth buffer; colour comes back as 8-bit RGBA.
    if (QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        c->target = new QOpenGLFramebufferObject(int(width), int(height),
                                                 QOpenGLFramebufferObject::CombinedDepthStencil);
    bool usable = c->target && c->target->isValid();
    leave(c);
    if (!usable) {
        destroy(c);
        return nullptr;
    }
    return c;
}

SbBool makeCurrent(cc_glglue_offscreen_data data)
{
    OffscreenContext *c = static_cast<OffscreenContext *>(data);
    if (!enter(c)) {
        leave(c);
        return FALSE;
    }
    return c->target->bind() ? TRUE : FALSE;
}

void reinstatePrevious(cc_glglue_offscreen_data data)
{
    OffscreenContext *c = static_cast<OffscreenContext *>(data);
    c->target->release();
    leave(c);
}

void destruct(cc_glglue_offscreen_data data) { destroy(static_cast<OffscreenContext *>(data)); }

} // namespace

void useQtOffscreenContexts()
{
    // The toolkit keeps the pointer, so the table lives for the whole run.
    static cc_glglue_offscreen_cb_functions functions = {createContext, makeCurrent, reinstatePrevious, destruct};
    cc_glglue_context_set_offscreen_cb_functions(&functions);
}
