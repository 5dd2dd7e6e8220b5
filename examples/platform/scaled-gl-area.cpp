// scaled-gl-area.cpp - draw the scene at the screen's full resolution on a
// scaled screen, into the whole OpenGL area, with the mouse where it points
// and a viewer's menu opening under the pointer.
//
// Without it, tests/suite/desktops.cpp (the scaled screens) fails.
//
// On a high-resolution screen desktops ask Qt programs to scale themselves:
// QT_SCALE_FACTOR for every screen, QT_SCREEN_SCALE_FACTORS for each screen
// (KDE sets it), QT_ENABLE_HIGHDPI_SCALING or QT_AUTO_SCREEN_SCALE_FACTOR
// from the screen's pixel density. Qt then lays widgets out in its own
// units, each `factor` device pixels wide, and the window, its buttons and
// its text come out at the desktop's scale. The toolkit's OpenGL area does
// not. Measured with SoQt 1.6.0 on Qt 5.15 (xcb, on Xvfb and on XWayland),
// in a bare render area and a bare examiner viewer, the same by each of the
// three variables:
//
//   The toolkit takes Qt's device pixel ratio as a whole number, cut down:
//   1 at 1.25, 1.5 and 1.997 (192 dots per inch), 2 at 2. Every size it is
//   given for the area (SoQtGLWidget::setGLSize, in Qt's units: from the
//   window's size, from show(), from the first paint) it multiplies by that
//   number, keeps as the area's size in device pixels, makes the viewport,
//   and hands back to Qt as the OpenGL widget's size, which Qt reads in its
//   own units. Mouse positions it takes in Qt's units times the same number,
//   counted up from the bottom of the size it keeps.
//
//   factor 2: the viewport and the mouse are right in device pixels, but
//     the OpenGL widget is twice its frame's size (an 800 x 800 widget in a
//     400 x 400 window); the scene, drawn in its lower left, lies outside
//     the window, which stays black;
//   factor 1.25 or 1.5: the area fills its frame, but the viewport is its
//     size in Qt's units: the scene fills only the lower left 400 x 400 of a
//     600 x 600 area, and presses land at 1/1.5 of where the pointer is.
//
// A viewer's menu (the right button) opens at the press's place in the
// toolkit's pixels read as Qt's units: at 2, twice as far from the area's
// corner as the pointer, or pushed back to the screen's edge.
//
// SoQt 1.6.3, measured the same way on Xvfb with Qt 5.15.15 and with Qt
// 6.8.2 (whose OpenGL area is a window of its own in a container widget),
// takes Qt's ratio as it is, 1.25, 1.5 or 2, by each of the three
// variables:
//
//   the size it keeps is the area's in device pixels (550 x 450 for a
//   440 x 360 viewer at 1.25, 880 x 720 at 2), the widget keeps its size
//   in Qt's units, the viewport covers the area, and presses reach the
//   scene within a pixel of where the pointer is, counted in device
//   pixels. Where a size times 1.5 ends in a half (359 units) it keeps the
//   size cut down (538 pixels) while Qt makes the window 539 high: the
//   viewport leaves the area's top row out;
//   the menu still opens at the press's place in device pixels read as
//   Qt's units: a press at 2/3 of the viewer's area opens it 75 and 62
//   units right of and below the pointer at 1.25, 147 and 120 at 1.5, and
//   at 2 pushed back to the screen's edge, 150 to 220 units right of it.
//
// A density reaches Qt differently by version. Qt 5.15.8 (Debian 12) takes
// it from the X resource Xft.dpi, else from the screen's size in
// millimetres (Xvfb -dpi). Qt 5.15.15 and Qt 6.8.2 (Debian 13) take it
// from Xft.dpi alone, as desktops set it (xrdb, the settings daemons): an
// X server's -dpi 192 alone leaves them at 96 dots per inch and a factor
// of 1. Qt 6 scales by the density with no variable set (1.25 at 120, 1.5
// at 144: it passes fractions through), and QT_ENABLE_HIGHDPI_SCALING=0
// turns that off.
//
// To see it without this file: set EXAMPLES_PLATFORM_FIXES_OFF=scaled-gl-area
// (or move it out of examples/platform and rebuild) and start first-shape
// with QT_SCALE_FACTOR=1.5 (with SoQt 1.6.0, a small cone in the lower
// left of its window) or 2 (a black window), or press the right button in
// inspect-shape at 2/3 of its area (every version); tests/suite/desktops.cpp
// fails.
//
// This file is linked into every windowed program and stands in for
// SoQtGLWidget::setGLSize (the program's definition comes first; the
// toolkit's own is called through the dynamic linker). With SoQt 1.6.0,
// given a size in Qt's units on a scaled screen, it hands the toolkit the
// size in device pixels (divided by the toolkit's whole number, which the
// toolkit multiplies again), so that the viewport covers every device
// pixel of the area, and then gives the OpenGL widget back its size in
// Qt's units; presses, releases, moves and wheel turns over the area reach
// the toolkit at the place the toolkit's whole number makes right in
// device pixels. Sizes at a fraction that is not a whole number once
// divided by the toolkit's (2.5 and up) may be a pixel short. With SoQt
// 1.6.3 the toolkit's sizes and mouse stand. With both, the viewer's menu
// opens at the pointer, as Qt opens a menu there. At a factor of 1 nothing
// changes.
//
// Versions: measured to be needed with SoQt 1.6.0 on Qt 5.15 (Debian 12)
// and SoQt 1.6.3 on Qt 5.15 and 6.8 (Debian 13). It is in force only
// there, and only once the first size of an OpenGL area on a scaled screen
// shows the toolkit doing what is measured above for its version (and the
// toolkit's calls reaching this file at all); elsewhere, or when the first
// area on a scaled screen is shown without the toolkit having sized it
// through here, it is left out with one line on standard error and the
// toolkit's sizes, mouse and menu stand. On an unscaled screen it decides
// nothing and changes nothing.

#include "fixes.h"

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/SoQtGLWidget.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using SetGLSize = void (*)(SoQtGLWidget *, SbVec2s);

// The toolkit's own setGLSize, found past this program's.
SetGLSize toolkitSetGLSize()
{
    static SetGLSize next = reinterpret_cast<SetGLSize>(dlsym(RTLD_NEXT, "_ZN12SoQtGLWidget9setGLSizeE7SbVec2s"));
    return next;
}

// The protected size the toolkit keeps, read through a member pointer.
struct GLSizeReader : SoQtGLWidget {
    static SbVec2s of(const SoQtGLWidget *area) { return (area->*(&GLSizeReader::getGLSize))(); }
};

const char fix[] = "scaled-gl-area";

enum class Path { Unchecked, Mended, Other };
Path path = Path::Unchecked;

void leftOut(const std::string &why)
{
    path = Path::Other;
    platform::fixLeftOut(fix, why);
}

// The versions measured above, and what each does with Qt's ratio.
struct Measured {
    const char *soqt, *qt;  // as platform::measuredOn reads them
    bool cutsRatio;  // takes the ratio as a whole number, cut down
};
const Measured measured[] = {{"1.6.0", "5.15", true}, {"1.6.3", "5.15, 6.8", false}};
const Measured *running = nullptr;  // the toolkit of this run, once known

// The toolkit's number for Qt's ratio, as measured.
qreal toolkitRatio(qreal ratio) { return running->cutsRatio ? std::max(1, int(ratio)) : ratio; }

// Whether the toolkit, given `size` at this ratio, did what its version does.
bool behavesAsMeasured(SoQtGLWidget *area, QWidget *gl, SbVec2s size, qreal ratio)
{
    SbVec2s kept = GLSizeReader::of(area);
    if (running->cutsRatio) {
        int whole = int(toolkitRatio(ratio));
        return kept[0] == size[0] * whole && kept[1] == size[1] * whole &&
               gl->size() == QSize(size[0] * whole, size[1] * whole);
    }
    // Its size in device pixels, within the pixel it may cut off, and the
    // widget's left in Qt's units.
    return std::abs(kept[0] - size[0] * ratio) <= 1 && std::abs(kept[1] - size[1] * ratio) <= 1 &&
           gl->size() == QSize(size[0], size[1]);
}

// The toolkit's OpenGL area: a QGLWidget with Qt 5, a window of its own
// with Qt 6; its ratio of device pixels to Qt's units.
bool isGLArea(QObject *object) { return object->inherits("SoQtGLArea"); }
qreal ratioOf(QObject *area)
{
    if (auto *widget = qobject_cast<QWidget *>(area)) return widget->devicePixelRatioF();
    return static_cast<QWindow *>(area)->devicePixelRatio();
}
QPoint globalPlace(const QMouseEvent *mouse)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return mouse->globalPosition().toPoint();
#else
    return mouse->globalPos();
#endif
}

// Mouse events over a mended area, moved to where the toolkit's whole
// number puts them right: at Qt's ratio r and the toolkit's d, r/d times
// their place in Qt's units.
class MouseInDevicePixels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (path == Path::Other) return false;
        if (event->type() == QEvent::Show && menuFrom && qobject_cast<QMenu *>(watched)) {
            placeMenu(static_cast<QWidget *>(watched));
            return false;
        }
        if (resending || !isGLArea(watched)) return false;
        qreal ratio = ratioOf(watched);
        if (event->type() == QEvent::Show && path == Path::Unchecked && ratio != 1) {
            // The toolkit sizes its area before it shows it; if that did not
            // come through here, its calls do not reach this file.
            leftOut("the toolkit's sizing of its OpenGL area does not reach it");
            return false;
        }
        if (path != Path::Mended) return false;
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            menuFrom = watched;
            menuAt = globalPlace(static_cast<QMouseEvent *>(event));
        }
        if (mouseRelease(event, Qt::RightButton)) menuFrom = nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // Only SoQt 1.6.0, built for Qt 5 alone, takes the mouse short.
        return false;
#else
        qreal scale = ratio / toolkitRatio(ratio);
        if (scale == 1) return false;
        auto *gl = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Qt rounds the place in the widget to whole units; the place in
            // the window keeps the fraction the device pixel lies at.
            QPointF window = mouse->windowPos();
            QPointF local = mouse->localPos() + (window - QPointF(window.toPoint()));
            QMouseEvent moved(mouse->type(), local * scale, mouse->windowPos(), mouse->screenPos(),
                              mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->source());
            return resend(gl, &moved, event);
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            QWheelEvent moved(wheel->position() * scale, wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                              wheel->inverted(), wheel->source());
            return resend(gl, &moved, event);
        }
        default:
            return false;
        }
#endif
    }

private:
    static bool mouseRelease(QEvent *event, Qt::MouseButton button)
    {
        return event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == button;
    }
    // The viewer's menu, opened by a right press: the toolkit places it at
    // the press's place in device pixels read as Qt's units, `ratio` times
    // as far from the area's corner as the pointer (and Qt then pushes it
    // back onto the screen). It goes where Qt opens a menu at the pointer:
    // just below and right of it, or left of it or above it where the
    // screen has no room.
    void placeMenu(QWidget *menu)
    {
        QRect screen = menu->screen()->availableGeometry();
        QPoint at = menuAt + QPoint(1, 1);
        if (at.x() + menu->width() > screen.right()) at.setX(std::max(menuAt.x() - menu->width(), screen.left()));
        if (at.y() + menu->height() > screen.bottom()) at.setY(std::max(menuAt.y() - menu->height(), screen.top()));
        menu->move(at);
        menuFrom = nullptr;
    }
    QPointer<QObject> menuFrom;  // the area a right press came to, until its release
    QPoint menuAt;  // where on the screen, in Qt's units
    bool resend(QWidget *gl, QEvent *moved, QEvent *original)
    {
        moved->setAccepted(original->isAccepted());
        resending = true;
        QCoreApplication::sendEvent(gl, moved);
        resending = false;
        original->setAccepted(moved->isAccepted());
        return true;  // the original goes no further: the moved one took its place
    }
    bool resending = false;
};

void installMouseInDevicePixels()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new MouseInDevicePixels(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installMouseInDevicePixels)

void SoQtGLWidget::setGLSize(const SbVec2s size)
{
    SetGLSize toolkit = toolkitSetGLSize();
    if (!toolkit) {
        // Without the toolkit's own there is nothing to hand the size on to.
        leftOut("the toolkit's own SoQtGLWidget::setGLSize is not found");
        return;
    }
    QWidget *gl = getGLWidget();
    qreal ratio = gl ? gl->devicePixelRatioF() : 1;
    if (!gl || ratio == 1 || path == Path::Other || size[0] <= 0 || size[1] <= 0) {
        toolkit(this, size);
        return;
    }
    if (path == Path::Unchecked) {
        toolkit(this, size);
        if (!platform::fixWanted(fix)) {
            path = Path::Other;
            return;
        }
        const std::string soqt = SoQt::getVersionString(), qt = qVersion();
        for (const Measured &m : measured)
            if (platform::measuredOn(soqt, m.soqt) && platform::measuredOn(qt, m.qt)) running = &m;
        if (!running) {
            leftOut("SoQt " + soqt + " on Qt " + qt +
                    " is not a version it was measured on (SoQt 1.6.0 on Qt 5.15, SoQt 1.6.3 on Qt 5.15 and 6.8)");
            return;
        }
        if (!behavesAsMeasured(this, gl, size, ratio)) {
            leftOut("SoQt " + soqt + " does not size its OpenGL area as measured");
            return;
        }
        path = Path::Mended;
        platform::fixInForce(fix, "SoQt " + soqt + " on Qt " + qt + ", its OpenGL area sized as measured at factor " +
                                      std::to_string(ratio).substr(0, 4) +
                                      (running->cutsRatio ? "" : ": only the viewer's menu is moved"));
        if (!running->cutsRatio) return;
    }
    // SoQt 1.6.3's own sizes stand.
    if (!running->cutsRatio) {
        toolkit(this, size);
        return;
    }
    int whole = int(toolkitRatio(ratio));
    QSize logical(size[0], size[1]);
    QSize device = logical * ratio;  // rounded as Qt sizes the area's own window
    toolkit(this, SbVec2s(short(device.width() / whole), short(device.height() / whole)));
    if (gl->size() != logical) gl->resize(logical);
}
