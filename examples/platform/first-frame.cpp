// first-frame.cpp - make sure a window's first picture is drawn.
//
// On a busy machine the toolkit can draw the scene once before the window
// manager has finished putting the new window on the screen; that picture
// is lost, and the OpenGL area stays black until something else (a mouse
// move, another window passing over it) makes it draw again. It is rare:
// with the tests running side by side on a busy machine, about one start
// in a hundred of a still scene showed a black window without this file.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and run `./suite test` on a loaded machine a few times; now and then a
// still scene's first picture (first-shape, inspect-model) is black. At
// once: tests/suite/platform-fixes.cpp (LostFirstPicture) paints the first
// picture over from outside, which the program is not told of, and without
// this file the area stays black
// (EXAMPLES_PLATFORM_FIXES_OFF=first-frame leaves it out without a rebuild).
//
// Versions: needed with Qt 5.15.8 (Debian 12: Coin 4.0.0, SoQt 1.6.0),
// Qt 5.15.15 (Debian 13: Coin 4.0.3, SoQt 1.6.3) and Qt 6.8.2 (Debian 13,
// SoQt 1.6.3), where that test fails without it. In force on Qt 5.15 and
// 6.8; on another Qt it is left out, with one line on standard error.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that, each time a top-level window is
// shown, asks every OpenGL area to draw again shortly afterwards, once the
// window manager has had time to map the window: Qt 5's area widgets, and
// Qt 6's OpenGL windows, which their containers' update() does not reach.
// A redraw costs one frame.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QPaintDeviceWindow>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "5.15, 6.8";

// The toolkit's OpenGL area: a QGLWidget with Qt 5, a QOpenGLWidget with
// Qt 6. Asked by class name, so one build of this file needs neither.
bool isGLArea(const QObject *object)
{
    return object->inherits("QGLWidget") || object->inherits("QOpenGLWidget");
}

class RedrawWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            for (int milliseconds : {200, 1000})
                QTimer::singleShot(milliseconds, this, [] {
                    for (QWidget *widget : QApplication::allWidgets())
                        if (isGLArea(widget)) widget->update();
                    // Qt 6's area is a window of its own inside a container
                    // widget, whose update() does not reach it.
                    for (QWindow *window : QGuiApplication::allWindows())
                        if (window->inherits("QOpenGLWindow")) static_cast<QPaintDeviceWindow *>(window)->update();
                });
        return false;  // the event goes on as usual
    }
};

void installRedrawWhenShown()
{
    const char *fix = "first-frame";
    if (!platform::fixWanted(fix)) return;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new RedrawWhenShown(application));
    platform::fixInForce(fix, std::string("Qt ") + qVersion() + ", every OpenGL area drawn again after its window shows");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installRedrawWhenShown)
