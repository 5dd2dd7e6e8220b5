// gl-area-size.cpp - keep each OpenGL area the size of its window.
//
// When the window manager is slow to put a new window on the screen (a busy
// desktop, a window manager still starting or busy with other windows), Qt 5
// sets the toolkit's OpenGL area back to the size its X window was made
// with, 100 x 30 pixels, at the moment the window appears. Nothing sets it
// right again until the window is resized: the program shows a black
// window, its scene squeezed into a sliver in the top left corner.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start a window manager on a private server, stop it (kill -STOP) while a
// program opens its window, and let it go on: `xwininfo -root -tree` then
// shows the program's OpenGL area at 100x30 (examples/platform/README.md has the commands).
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that watches the OpenGL areas' resize
// events. It remembers the size the toolkit gives an area; when the window
// system, not the toolkit, then changes it, the area is given back the size
// the toolkit chose, and the toolkit redraws it at its proper size.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace {

// The toolkit's OpenGL area: a QGLWidget with Qt 5, a QOpenGLWidget with
// Qt 6. Asked by class name, so one build of this file needs neither.
bool isGLArea(const QObject *object)
{
    return object->inherits("QGLWidget") || object->inherits("QOpenGLWidget");
}

class KeepGLAreaSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize || !isGLArea(watched)) return false;
        QWidget *area = static_cast<QWidget *>(watched);
        if (!event->spontaneous()) {
            // The toolkit (or Qt on its behalf) sized the area: that is
            // the size it should keep.
            area->setProperty(chosenGeometry, area->geometry());
        } else {
            // The window system changed it: put back what the toolkit chose,
            // once this event has been handled.
            QRect chosen = area->property(chosenGeometry).toRect();
            QPointer<QWidget> guarded = area;
            if (chosen.isValid() && chosen != area->geometry())
                QTimer::singleShot(0, this, [guarded, chosen] {
                    if (guarded) guarded->setGeometry(chosen);
                });
        }
        return false;  // the event goes on as usual
    }

private:
    static constexpr const char *chosenGeometry = "examplesChosenGeometry";
};

void installKeepGLAreaSize()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new KeepGLAreaSize(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installKeepGLAreaSize)
