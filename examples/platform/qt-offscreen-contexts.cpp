// qt-offscreen-contexts.cpp - see qt-offscreen-contexts.h, which says what
// it mends and on which versions; without it the prints and the offscreen
// texture of tests/offscreen-rendering.cpp fail.
//
// The toolkit drives an offscreen context through four calls: create one
// of a given size, make it current, go back to whatever was current
// before, and destroy it. Between the second and the third it renders and
// reads the pixels back with glReadPixels, so the framebuffer object must
// be bound for exactly that span.

#include "qt-offscreen-contexts.h"
#include "fixes.h"

// Qt's OpenGL headers before the toolkit's: the other way round, Qt's own
// copy of the GL extension header redefines what the system's defined.
#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
// Qt 5 has the framebuffer object in QtGui, Qt 6 in QtOpenGL.
#include <QOpenGLFramebufferObject>

#include <Inventor/C/basic.h>
#include <Inventor/C/glue/gl.h>

#include <string>

namespace {

const char *const fix = "qt-offscreen-contexts";

// What follows leans on how the toolkit reads its own offscreen context
// record (see OffscreenContext): it is handed only to the versions of Coin
// it was measured on. The running library's version counts, not the
// headers' this was built with.
const char *const measuredVersions = "4.0.0, 4.0.3";

// Set while the toolkit makes an offscreen context, to see that it makes
// it here.
bool madeHere = false;

struct OffscreenContext {
    // Coin 4.0.0 takes the pointer handed to it for its own GLX context
    // record when it asks for the largest offscreen size, and reads that
    // record's fields. Zeros there read as "no display, no pbuffer", and the
    // toolkit goes on with the limits of OpenGL itself; so the record
    // starts with more zeros than the toolkit's own record is long. (With
    // Coin 4.0.3 the same record passes the same tests.)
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
    madeHere = true;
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
    static bool decided = false;
    if (decided || !platform::fixWanted(fix)) return;
    decided = true;
    const std::string version = platform::coinVersion();
    if (!platform::measuredOn(version, measuredVersions)) {
        platform::fixLeftOut(fix, "written for Coin 4.0.0's offscreen context record, and Coin " + version +
                                      " is not a version it was measured on (" + measuredVersions + ")");
        return;
    }
    // The toolkit keeps the pointer, so the table lives for the whole run.
    static cc_glglue_offscreen_cb_functions functions = {createContext, makeCurrent, reinstatePrevious, destruct};
    cc_glglue_context_set_offscreen_cb_functions(&functions);
    // The toolkit must now make its offscreen contexts here: one made and
    // put away again through its own interface shows it.
    madeHere = false;
    if (void *probe = cc_glglue_context_create_offscreen(16, 16)) cc_glglue_context_destruct(probe);
    if (!madeHere) {
        cc_glglue_context_set_offscreen_cb_functions(nullptr);
        platform::fixLeftOut(fix, "the toolkit does not make its offscreen contexts through the functions handed to it");
        return;
    }
    platform::fixInForce(fix, "Coin " + version + " makes its offscreen contexts with Qt");
}
