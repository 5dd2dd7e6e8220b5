// platform-gl-area-size.cpp - keep each OpenGL area the size of its window.
//
// When the window manager is slow to put a new window on the screen (a busy
// desktop, a window manager still starting or busy with other windows), Qt 5
// sets the toolkit's OpenGL area back to the size its X window was made
// with, 100 x 30 pixels, at the moment the window appears. Nothing sets it
// right again until the window is resized: the program shows a black
// window, its scene squeezed into a sliver in the top left corner.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that watches the OpenGL areas' resize
// events: an area left at any other size than the room the toolkit made for
// it (its parent's contents) is given that room back, and the toolkit
// redraws it at its proper size.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtOpenGL/QGLWidget>

namespace {

class KeepGLAreaSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && qobject_cast<QGLWidget *>(watched)) {
            QPointer<QWidget> area = static_cast<QWidget *>(watched);
            QWidget *room = area->parentWidget();
            // The toolkit sizes its container and the area one after the
            // other; what stands once both are done is looked at, a moment
            // later.
            if (room && area->geometry() != room->contentsRect())
                QTimer::singleShot(0, this, [area] {
                    if (area && area->parentWidget() && area->geometry() != area->parentWidget()->contentsRect())
                        area->setGeometry(area->parentWidget()->contentsRect());
                });
        }
        return false;  // the event goes on as usual
    }
};

void installKeepGLAreaSize()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new KeepGLAreaSize(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installKeepGLAreaSize)
