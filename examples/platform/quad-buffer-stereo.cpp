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
// Built for Qt 6 (SoQt 1.6.3 on Qt 6.8.2, Debian 13) the choice builds one
// new OpenGL area (a window in a container widget), and the program lives
// on; but the toolkit keeps quad buffer stereo on an area that has no
// stereo buffers (GL_STEREO is 0 while it draws, the window's format has
// no stereo), with the menu's mark on Quad buffer. On Xvfb it then draws
// the cone with its right half black: in a bare examiner viewer, red
// covered 13.6 % of the window before the choice and 4.8 % after it, in 4
// runs of 4. With the server made to seem to offer stereo
// (tests/preload/stereo-offered.cpp), so that the new area is made from an
// ordinary configuration, the cone stays whole, but the viewer still says
// it draws quad buffer stereo (3 runs of 3). No run ended, with freed
// memory filled.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start inspect-shape, press the right button in its picture and choose
// Stereo Viewing, Quad buffer: the program ends with SIGSEGV (with Qt 6,
// the cone is drawn half black). tests/lessons/viewer-menus.cpp fails without
// this file: its three runs that choose Quad buffer end there, or with Qt 6
// find the viewer's stereo on quad buffer
// (EXAMPLES_PLATFORM_FIXES_OFF=quad-buffer-stereo leaves it out without a
// rebuild).
//
// Versions: needed with SoQt 1.6.0 on Qt 5.15.8 (Debian 12) and SoQt 1.6.3
// on Qt 5.15.15 (Debian 13): without it each of those runs ends with
// SIGSEGV at the choice; and with SoQt 1.6.3 on Qt 6.8.2 (Debian 13),
// where the stereo is kept without buffers. In force only with SoQt 1.6.0
// on Qt 5.15 and SoQt 1.6.3 on Qt 5.15 and 6.8; on any other it is left
// out, with one line on standard error, and every request goes to the
// toolkit as it is.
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
//   as the menu does after a refused choice; with Qt 6, which does not fall
//   back, so it is too once the new area has made its OpenGL context without
//   stereo buffers (no OpenGL window at the area's place has them).
// A request from the program's own code, outside a menu, goes to the
// toolkit at once, as without this file.
//
// It works only while the menu's calls reach it: the menu calls
// setStereoType from inside the SoQt library, a plain function call that
// the dynamic linker sends to the program's definition only when the
// library makes it through its PLT, by name: Debian's builds of SoQt 1.6.0
// and 1.6.3, for Qt 5 and for Qt 6, do (readelf -r shows a JUMP_SLOT
// relocation for it in each). A
// library linked with -Bsymbolic-functions binds such a call inside itself.
// So before main this file also looks for the function's name among the
// loaded SoQt's dynamic relocations (platform::callsThroughRelocation);
// where none names it, the fix is left out with one line, and every
// request goes to the toolkit as it is.

#include "fixes.h"

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/viewers/SoQtViewer.h>

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtOpenGL/QOpenGLWindow>
#endif
#include <QtWidgets/QWidget>

// After Qt's headers: Xlib's macros (Bool, Status, ...) clash with them.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

const char *const fix = "quad-buffer-stereo";

// The versions this was measured to be needed on: each SoQt with the Qt it
// was built for.
const char *const measured = "SoQt 1.6.0 with Qt 5.15, SoQt 1.6.3 with Qt 5.15 and 6.8";

bool measuredOn(const std::string &soqt, const std::string &qt)
{
    return (platform::measuredOn(soqt, "1.6.0") && platform::measuredOn(qt, "5.15")) ||
           (platform::measuredOn(soqt, "1.6.3") && platform::measuredOn(qt, "5.15, 6.8"));
}

const char *const symbol = "_ZN10SoQtViewer13setStereoTypeENS_10StereoTypeE";

using SetStereoType = SbBool (*)(SoQtViewer *, SoQtViewer::StereoType);

SetStereoType toolkitSetStereoType()
{
    static const SetStereoType toolkit = reinterpret_cast<SetStereoType>(dlsym(RTLD_NEXT, symbol));
    return toolkit;
}

// Whether this file's setStereoType stands in for the toolkit's in this
// run; decided once, before main.
bool inForce()
{
    static const bool decided = [] {
        if (!platform::fixWanted(fix)) return false;
        const std::string soqt = SoQt::getVersionString(), qt = qVersion();
        if (!measuredOn(soqt, qt)) {
            platform::fixLeftOut(fix, "SoQt " + soqt + " on Qt " + qt + " is not a version it was measured on (" +
                                          measured + ")");
            return false;
        }
        if (!toolkitSetStereoType()) {
            platform::fixLeftOut(fix, std::string("the toolkit's own ") + symbol + " is not found");
            return false;
        }
        if (!platform::callsThroughRelocation("libSoQt.so", symbol)) {
            platform::fixLeftOut(fix, std::string("the toolkit's calls of ") + symbol +
                                          " do not reach it (a SoQt linked with -Bsymbolic-functions makes them "
                                          "inside itself)");
            return false;
        }
        platform::fixInForce(fix, "SoQt " + soqt + " on Qt " + qt + ", the toolkit calls " + symbol +
                                      " through its relocations");
        return true;
    }();
    return decided;
}

[[maybe_unused]] const bool decided = (inForce(), true);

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

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

// Whether an OpenGL window at the place of the viewer's area has stereo
// buffers: 1 or 0, or -1 while one there has not made its OpenGL context
// yet (before that, a window's format is the one asked for).
int areaHasStereo(QWidget *area)
{
    QWidget *top = area->window();
    if (!top->windowHandle()) return -1;
    const QRect place(area->mapTo(top, QPoint(0, 0)), area->size());
    bool found = false;
    for (QWindow *window : top->windowHandle()->findChildren<QWindow *>()) {
        auto *gl = qobject_cast<QOpenGLWindow *>(window);
        if (!gl || gl->geometry() != place) continue;
        if (!gl->handle() || !gl->context() || !gl->context()->isValid()) return -1;
        if (gl->context()->format().stereo()) return 1;
        found = true;
    }
    return found ? 0 : -1;
}

// With Qt 6 the toolkit keeps quad buffer stereo on an area without stereo
// buffers: the viewer is then set to none, as the toolkit does itself with
// Qt 5; not before the new area has made its OpenGL context, since an area
// built before that crashes as it makes its own (SIGSEGV inside Qt's GLX
// integration, 3 runs of 3). Looked at every 10 ms, for at most 2 s.
void noStereoWithoutBuffers(SoQtViewer *viewer, QPointer<QWidget> area, int tries = 200)
{
    if (!area || viewer->getGLWidget() != area || viewer->getStereoType() != SoQtViewer::STEREO_QUADBUFFER) return;
    const int stereo = areaHasStereo(area);
    if (stereo == 0) {
        toolkitSetStereoType()(viewer, SoQtViewer::STEREO_NONE);
    } else if (stereo < 0 && tries > 0) {
        QTimer::singleShot(10, [viewer, area, tries] { noStereoWithoutBuffers(viewer, area, tries - 1); });
    }
}

#else

// With Qt 5 the toolkit falls back to no stereo itself.
void noStereoWithoutBuffers(SoQtViewer *, QWidget *) {}

#endif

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
        else
            noStereoWithoutBuffers(viewer, viewer->getGLWidget());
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
    if (!inForce() || type != STEREO_QUADBUFFER || getStereoType() == STEREO_QUADBUFFER) return toolkit(this, type);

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
