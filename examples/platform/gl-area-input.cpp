// gl-area-input.cpp - the OpenGL area takes keys and clicks on Qt 6 as on Qt 5.
//
// Keys: built for Qt 6 (SoQt 1.6.3 on Qt 6.8.2, Debian 13), the toolkit's OpenGL
// area is a window of its own (a QOpenGLWindow) inside a container widget
// of its component's window. When the window manager gives the keyboard to
// the program's window (at its start, or when the user comes back to it),
// Qt gives it to the container widget, which passes no key on to the
// window inside it: Escape does not switch a viewer to picking mode, and
// the arrow keys do not tip scale-beam's balance, until the user has
// clicked into the area. Measured with a bare examiner viewer under openbox,
// activated through the window manager: no Escape reached it in three runs
// out of three; after one click in the area, every one did. Qt 5's area is
// a widget, which takes the keys itself.
//
// Clicks: Qt 6 hands a window (unlike a widget) a second quick press twice,
// as a press and then as a double click, and the toolkit makes a button
// press of each. Measured with a render area whose event callback prints
// each mouse button event: two clicks 0.1 s apart gave "down, up, down,
// down, up". A second click of pond-duck's toggled its duck twice, and
// duck-pair swapped its ducks three times for two clicks.
//
// To see it without this file: EXAMPLES_PLATFORM_FIXES_OFF=gl-area-input
// (or the file moved out of examples/platform and a rebuild against the
// toolkit's Qt 6 build), and run tests/lessons/manipulators.cpp
// (HandleSwap: "Escape did not switch the viewer to picking mode"),
// tests/lessons/node-kits.cpp (ScaleBeam: "the beam did not turn") or
// tests/lessons/engine-networks.cpp (DuckPair: "after a double press").
//
// Versions: measured to be needed with SoQt 1.6.3 on Qt 6.8.2 (Debian 13),
// the one Qt 6 build of the toolkit measured; in force on Qt 6.8 only, on
// another Qt 6 it is left out with one line on standard error. With Qt 5 the
// area is a widget and the file holds nothing.
//
// This file is linked into every windowed program. With Qt 6, when the
// application starts, it installs an event filter that hands each key press
// and release a container widget receives to the OpenGL window it holds, as
// if that window had the keyboard, and drops the double-click events that
// reach an OpenGL window, whose press came already. It says it is in force
// when the first container of a window shows, the path it mends (the
// window's own show may come after a program that closes at once has
// ended); an area that shows as a widget takes its keys and clicks itself,
// and the fix is then left out, with its line, and takes itself away.

#include <QtCore/QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace {

const char *const fix = "gl-area-input";

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "6.8";

// The OpenGL window a container widget shows: a child window of the
// top-level window. The one there, or of several the one where the
// container lies (a container squeezed to nothing puts its window elsewhere:
// postscript-dump's, 0 pixels wide, had its 1 pixel wide window at 0, 0).
QWindow *heldWindow(QWidget *container)
{
    QWidget *top = container->window();
    if (!top->windowHandle()) return nullptr;
    QList<QWindow *> areas;
    for (QWindow *child : top->windowHandle()->findChildren<QWindow *>())
        if (child->inherits("QOpenGLWindow")) areas.append(child);
    if (areas.size() == 1) return areas.front();
    const QPoint at = container->mapTo(top, QPoint(0, 0));
    for (QWindow *area : areas)
        if (area->position() == at) return area;
    return nullptr;
}

class GLAreaInput : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !decided_) decide(watched);
        if (event->type() == QEvent::MouseButtonDblClick && watched->inherits("QOpenGLWindow")) return true;
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !watched->inherits("QWindowContainer"))
            return false;
        QWindow *area = heldWindow(static_cast<QWidget *>(watched));
        if (!area) return false;
        QCoreApplication::sendEvent(area, event);
        return true;  // taken by the area, as it would have been with the keyboard
    }

private:
    // At the first OpenGL area shown: a window, in the container that shows
    // first, is what this mends; a widget needs none of it.
    void decide(QObject *shown)
    {
        if (shown->inherits("QOpenGLWidget")) {
            decided_ = true;
            platform::fixLeftOut(fix, "the toolkit's OpenGL area is a widget, which takes its keys and clicks itself");
            deleteLater();
        } else if (shown->inherits("QWindowContainer")) {
            decided_ = true;
            platform::fixInForce(fix, std::string("Qt ") + qVersion() +
                                          ", keys handed from the container to its OpenGL window, double clicks dropped");
        }
    }

    bool decided_ = false;
};

void installGLAreaInput()
{
    if (!platform::fixWanted(fix)) return;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new GLAreaInput(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGLAreaInput)

#endif
