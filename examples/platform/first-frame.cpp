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
// still scene's first picture (first-shape, inspect-model) is black.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that, each time a top-level window is
// shown, asks every OpenGL area to draw again shortly afterwards, once the
// window manager has had time to map the window. A redraw costs one frame.

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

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
                });
        return false;  // the event goes on as usual
    }
};

void installRedrawWhenShown()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new RedrawWhenShown(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installRedrawWhenShown)
