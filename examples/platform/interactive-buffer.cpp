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
// Built for Qt 6 (SoQt 1.6.3 on Qt 6.8.2, Debian 13), the area is an OpenGL
// window (QOpenGLWindow) in a container widget, and each change of buffering
// makes a new window in a new container, at the same place in the same
// parent; the one before stays, shown, until the next change. The X server
// sends the drag's motion and release to the window the press went to, and
// the viewer listens to the new one: the same pattern. Measured with a bare
// examiner viewer, its camera's orientation printed as it changed: after
// choosing interactive, of three drags the first and the third turned
// nothing, the second turned the scene; each press made a new window, and
// the release went to the one the press had reached.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start inspect-shape, press the right button in its picture and choose
// Draw Styles, Render Buffer Type, interactive, then drag across the shape:
// it does not turn. tests/lessons/viewer-menus.cpp fails without this file: its
// drag with each render buffer does not show with interactive
// (EXAMPLES_PLATFORM_FIXES_OFF=interactive-buffer leaves it out without a
// rebuild).
//
// Versions: needed with SoQt 1.6.0 on Qt 5.15.8 (Debian 12) and SoQt 1.6.3
// on Qt 5.15.15 and on Qt 6.8.2 (Debian 13), where that test's first
// interactive drag does not show without it. In force only with SoQt 1.6.0
// on Qt 5.15 and SoQt 1.6.3 on Qt 5.15 and 6.8; on any other it is left
// out, with one line on standard error.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that watches the mouse events sent to
// the toolkit's OpenGL areas. A mouse event that reaches an area of a
// toolkit component whose own area is now another one (SoQtGLWidget's
// getGLWidget, beside it in the same parent) is handed to that area instead,
// at the same place on the screen, so the viewer sees the drag it started.
// With Qt 6 the area the event reaches is the window, and the component's
// is the container: this file stands in for QWidget::createWindowContainer,
// which hands every call to Qt's own and notes which window each container
// holds (SoQt calls it through its PLT, as readelf -r shows). Where the
// toolkit keeps the area under the mouse as its own, as it does for every
// other choice, nothing is changed. It decides when the first OpenGL area
// is shown: only if that area's toolkit component is found from it, and
// keeps it or another area beside it in the same parent as its own, can
// mouse events be handed on, and the fix goes in; otherwise it is left out,
// with one line on standard error, and changes nothing.

#include "fixes.h"

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/SoQtComponent.h>
#include <Inventor/Qt/SoQtGLWidget.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#endif

#include <string>

namespace {

const char *const fix = "interactive-buffer";

// The versions this was measured to be needed on: each SoQt with the Qt it
// was built for.
const char *const measured = "SoQt 1.6.0 with Qt 5.15, SoQt 1.6.3 with Qt 5.15 and 6.8";

bool measuredOn(const std::string &soqt, const std::string &qt)
{
    return (platform::measuredOn(soqt, "1.6.0") && platform::measuredOn(qt, "5.15")) ||
           (platform::measuredOn(soqt, "1.6.3") && platform::measuredOn(qt, "5.15, 6.8"));
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

// Each container the toolkit made, and the OpenGL window it holds.
std::map<QWidget *, QPointer<QWindow>> &held()
{
    static auto *containers = new std::map<QWidget *, QPointer<QWindow>>;  // never destroyed: widgets go after it
    return *containers;
}

} // namespace

// Qt's own, with a note of what the new container holds.
QWidget *QWidget::createWindowContainer(QWindow *window, QWidget *parent, Qt::WindowFlags flags)
{
    using Create = QWidget *(*)(QWindow *, QWidget *, Qt::WindowFlags);
    static const Create qt = reinterpret_cast<Create>(
        dlsym(RTLD_NEXT, "_ZN7QWidget21createWindowContainerEP7QWindowPS_6QFlagsIN2Qt10WindowTypeEE"));
    if (!qt) {
        std::fprintf(stderr, "No window container can be made: Qt's QWidget::createWindowContainer was not found.\n");
        std::abort();
    }
    QWidget *container = qt(window, parent, flags);
    if (container && window) {
        held()[container] = window;
        QObject::connect(container, &QObject::destroyed, [container] { held().erase(container); });
    }
    return container;
}

namespace {

// The toolkit's OpenGL area is a window, and its component holds the
// container.
bool isArea(const QObject *object) { return object->inherits("QOpenGLWindow"); }

QWidget *containerOf(QObject *area)
{
    for (const auto &[container, window] : held())
        if (window == area) return container;
    return nullptr;
}

QObject *areaIn(QWidget *container)
{
    auto at = held().find(container);
    return at == held().end() ? nullptr : at->second.data();
}

// The event, at the same place on the screen, for the area TO.
void handOn(const QMouseEvent *mouse, QObject *to)
{
    const QPointF at = static_cast<QWindow *>(to)->mapFromGlobal(mouse->globalPosition().toPoint());
    QMouseEvent moved(mouse->type(), at, at, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                      mouse->modifiers(), mouse->pointingDevice());
    moved.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(to, &moved);
}

#else

// The toolkit's OpenGL area is a widget, which its component holds.
bool isArea(const QObject *object) { return object->inherits("QGLWidget"); }

QWidget *containerOf(QObject *area) { return static_cast<QWidget *>(area); }

QObject *areaIn(QWidget *widget) { return widget; }

void handOn(const QMouseEvent *mouse, QObject *to)
{
    QMouseEvent moved(mouse->type(), static_cast<QWidget *>(to)->mapFromGlobal(mouse->globalPos()),
                      mouse->windowPos(), mouse->screenPos(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                      mouse->source());
    moved.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(to, &moved);
}

#endif

// The toolkit component an OpenGL area's widget belongs to: the nearest
// widget above it that the toolkit knows as a component's.
SoQtGLWidget *componentOf(QWidget *widget)
{
    for (widget = widget->parentWidget(); widget; widget = widget->parentWidget()) {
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
        if (!decided && event->type() == QEvent::Show && isArea(watched)) decide(watched);
        if (!inForce) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return false;
        }
        if (handing || !isArea(watched)) return false;
        QWidget *widget = containerOf(watched);
        SoQtGLWidget *component = widget ? componentOf(widget) : nullptr;
        QWidget *current = component ? component->getGLWidget() : nullptr;
        if (!current || current == widget || current->parentWidget() != widget->parentWidget()) return false;
        QObject *area = areaIn(current);
        if (!area) return false;

        handing = true;
        handOn(static_cast<QMouseEvent *>(event), area);
        handing = false;
        return true;  // the area the toolkit no longer listens to gets nothing
    }

private:
    bool handing = false;  // the event being handed on passes through here too

    // The first OpenGL area shown: its component must be found from it, and
    // keep as its own this area or one beside it, as SoQt does measured.
    void decide(QObject *area)
    {
        decided = true;
        QWidget *widget = containerOf(area);
        if (!widget) {  // with Qt 6 only: no container noted for this window
            platform::fixLeftOut(fix, "the toolkit's calls of QWidget::createWindowContainer do not reach it, so "
                                      "the OpenGL window shown first has no container it knows of");
            return;
        }
        SoQtGLWidget *component = componentOf(widget);
        QWidget *current = component ? component->getGLWidget() : nullptr;
        if (!current || (current != widget && current->parentWidget() != widget->parentWidget()) || !areaIn(current)) {
            platform::fixLeftOut(fix, std::string("SoQt ") + SoQt::getVersionString() +
                                          " does not keep its OpenGL areas as measured: no component of the area "
                                          "shown first holds it or one beside it");
            return;
        }
        inForce = true;
        platform::fixInForce(fix, std::string("SoQt ") + SoQt::getVersionString() + " on Qt " + qVersion() +
                                      ", its OpenGL areas kept side by side in their component");
    }
    bool decided = false, inForce = false;
};

void installHandMouseToTheViewersArea()
{
    if (!platform::fixWanted(fix)) return;
    const std::string soqt = SoQt::getVersionString(), qt = qVersion();
    if (!measuredOn(soqt, qt)) {
        platform::fixLeftOut(fix, "SoQt " + soqt + " on Qt " + qt + " is not a version it was measured on (" + measured + ")");
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new HandMouseToTheViewersArea(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHandMouseToTheViewersArea)
