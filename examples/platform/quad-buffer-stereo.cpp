// quad-buffer-stereo.cpp - keep a viewer alive when its menu's Quad buffer
// stereo is chosen.
//
// A viewer's menu offers Stereo Viewing, Quad buffer. With SoQt 1.6.0 the
// choice runs once for each menu on the way to it, each menu's triggered
// signal running it: twice, through SoQtViewer::setStereoType, from inside
// the menu's own event loop, which runs inside the handling of the
// right-button press that opened the menu. Each run builds a new OpenGL
// area asking for a stereo visual (the toolkit keeps the area it replaces
// until the next rebuild) and, no stereo being granted, falls back to none.
// The second run's rebuild deletes the area the press is still being
// handled in, and when the menu returns Qt reads the freed area: the
// program ends with SIGSEGV some 70 ms after the choice, with no further
// input. Xvfb with Mesa's llvmpipe has no stereo configuration at all
// (glXChooseFBConfig with GLX_STEREO finds none). Measured with Qt 5.15.8,
// SoQt 1.6.0 and Mesa 22.3.6: spline-path crashed in 10 runs of 10; a bare
// examiner viewer outside the suite in 5 of 14, and in 6 of 6 with freed
// memory filled (MALLOC_PERTURB_, glibc's per-thread cache off).
//
// To see it without this file: move it out of examples/platform, rebuild,
// start inspect-shape, press the right button in its picture and choose
// Stereo Viewing, Quad buffer: the program ends with SIGSEGV.
// tests/lessons/viewer-menus.cpp fails without this file.
//
// This file is linked into every windowed program. It stands in for
// SoQtViewer::setStereoType and hands every request to the toolkit's own,
// but for one asking for quad-buffer stereo that the viewer has not got:
// - when the display offers no stereo configuration, the request is
//   refused (the toolkit would fall back to no stereo in any case) and one
//   line on standard error says so, the first time only; the menu, told
//   the choice failed, sets no stereo, and its mark stays on Off;
// - when it does offer one and the request comes from inside a nested
//   event loop (a menu's), it is carried out once that loop has returned,
//   when the press that opened the menu has been handled; only then may
//   the toolkit replace the area. The menu's runs of one choice make one
//   request. Should the toolkit fall back, the viewer is set to no stereo,
//   as the menu does after a refused choice.
// A request from the program's own code, outside a menu, goes to the
// toolkit at once, as without this file.

#include <Inventor/Qt/viewers/SoQtViewer.h>

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

// After Qt's headers: Xlib's macros (Bool, Status, ...) clash with them.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>

namespace {

using SetStereoType = SbBool (*)(SoQtViewer *, SoQtViewer::StereoType);

SetStereoType toolkitSetStereoType()
{
    static const SetStereoType toolkit =
        reinterpret_cast<SetStereoType>(dlsym(RTLD_NEXT, "_ZN10SoQtViewer13setStereoTypeENS_10StereoTypeE"));
    return toolkit;
}

// Whether the X server the program draws on offers any OpenGL configuration
// with stereo buffers; asked once.
bool displayOffersStereo()
{
    static const bool offered = [] {
        Display *display = XOpenDisplay(nullptr);
        if (!display) return false;
        const int stereo[] = {GLX_STEREO, True, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
        int found = 0;
        GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), stereo, &found);
        if (configs) XFree(configs);
        XCloseDisplay(display);
        return found > 0;
    }();
    return offered;
}

// The viewers with a request waiting: the menu's two runs of one choice
// make one request.
std::set<SoQtViewer *> &waiting()
{
    static std::set<SoQtViewer *> viewers;
    return viewers;
}

// The toolkit's choice, made once the event loop it was asked from (and the
// press handled around it) has returned: looked at again every 10 ms while
// that loop still runs.
void setWhenBackInLoop(SoQtViewer *viewer, QPointer<QWidget> alive, int askedAt, int delay = 0)
{
    QTimer::singleShot(delay, [viewer, alive, askedAt] {
        if (alive && QThread::currentThread()->loopLevel() >= askedAt) {
            setWhenBackInLoop(viewer, alive, askedAt, 10);
            return;
        }
        waiting().erase(viewer);
        if (!alive) return;  // the viewer has gone meanwhile
        if (!toolkitSetStereoType()(viewer, SoQtViewer::STEREO_QUADBUFFER))
            toolkitSetStereoType()(viewer, SoQtViewer::STEREO_NONE);
    });
}

} // namespace

SbBool SoQtViewer::setStereoType(SoQtViewer::StereoType type)
{
    const SetStereoType toolkit = toolkitSetStereoType();
    if (!toolkit) {
        static bool said = false;
        if (!said) std::fprintf(stderr, "The viewer's stereo cannot be changed: SoQt's setStereoType was not found.\n");
        said = true;
        return FALSE;
    }
    if (type != STEREO_QUADBUFFER || getStereoType() == STEREO_QUADBUFFER) return toolkit(this, type);

    if (!displayOffersStereo()) {
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "Quad buffer stereo is not available: this display offers no OpenGL visual "
                                 "with stereo buffers.\n");
        said = true;
        return FALSE;
    }
    const int level = QThread::currentThread()->loopLevel();
    if (level <= 1) return toolkit(this, type);  // the program's own call, not a menu's
    if (waiting().insert(this).second) setWhenBackInLoop(this, getBaseWidget(), level);
    return TRUE;
}
