// interactive-buffer.cpp - let the first drag in a viewer's interactive
// buffering turn the scene.
//
// A viewer's menu offers Draw Styles, Render Buffer Type, interactive: the
// scene is drawn single-buffered while it stands still and double-buffered
// while the user turns it. SoQt 1.6.0 keeps one OpenGL area of each kind,
// one above the other, and changes to the double-buffered one inside the
// handling of the press that starts a drag. Qt has already chosen the area
// under the press as the one that gets the drag's motion and its release, and
// keeps sending them there; the viewer listens only to the area it has just
// brought forward, so the drag turns nothing and its release is never seen.
// The next press, on the double-buffered area, is taken as the same drag
// going on: that drag turns the scene, and its release changes back to the
// single-buffered area, where the next drag is lost again. The first drag
// after choosing interactive, and every other one after it, leaves the
// picture as it was, also after the window is resized. Measured with Qt
// 5.15.8 and SoQt 1.6.0 on Xvfb and Mesa 22.3.6. With single or double
// buffering the viewer keeps one area through a drag, and nothing changes.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start inspect-shape, press the right button in its picture and choose
// Draw Styles, Render Buffer Type, interactive, then drag across the shape:
// it does not turn. tests/viewer-menus.cpp fails without this file.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that watches the mouse events sent to
// the toolkit's OpenGL areas. A mouse event that reaches an area of a
// toolkit component whose own area is now another one (SoQtGLWidget's
// getGLWidget, beside it in the same parent) is handed to that area instead,
// at the same place on the screen, so the viewer sees the drag it started.
// Where the toolkit keeps the area under the mouse as its own, as it does
// for every other choice, nothing is changed.

#include <Inventor/Qt/SoQtComponent.h>
#include <Inventor/Qt/SoQtGLWidget.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

namespace {

// The toolkit component an OpenGL area belongs to: the nearest widget
// above it that the toolkit knows as a component's.
SoQtGLWidget *componentOf(QWidget *area)
{
    for (QWidget *widget = area->parentWidget(); widget; widget = widget->parentWidget()) {
        SoQtComponent *component = SoQtComponent::getComponent(widget);
        if (component && component->isOfType(SoQtGLWidget::getClassTypeId()))
            return static_cast<SoQtGLWidget *>(component);
    }
    return nullptr;
}

class HandMouseToTheViewersArea : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return false;
        }
        if (handing || !watched->inherits("QGLWidget")) return false;
        QWidget *area = static_cast<QWidget *>(watched);
        SoQtGLWidget *component = componentOf(area);
        QWidget *current = component ? component->getGLWidget() : nullptr;
        if (!current || current == area || current->parentWidget() != area->parentWidget()) return false;

        const QMouseEvent *mouse = static_cast<QMouseEvent *>(event);
        QMouseEvent moved(mouse->type(), current->mapFromGlobal(mouse->globalPos()), mouse->windowPos(),
                          mouse->screenPos(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                          mouse->source());
        moved.setTimestamp(mouse->timestamp());
        handing = true;
        QCoreApplication::sendEvent(current, &moved);
        handing = false;
        return true;  // the area the toolkit no longer listens to gets nothing
    }

private:
    bool handing = false;  // the event being handed on passes through here too
};

void installHandMouseToTheViewersArea()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new HandMouseToTheViewersArea(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHandMouseToTheViewersArea)
