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
// shows the program's OpenGL area at 100x30 (examples/platform/README.md has
// the commands). tests/suite/platform-fixes.cpp (StalledWindowManager) does just
// that and fails without it (EXAMPLES_PLATFORM_FIXES_OFF=gl-area-size leaves
// it out without a rebuild).
//
// Versions: needed with Qt 5.15.8 (Debian 12: SoQt 1.6.0) and Qt 5.15.15
// (Debian 13: SoQt 1.6.3), where that test fails without it: the area is
// never laid out larger than 100 x 100. In force on Qt 5.15. Not needed on
// Qt 6.8 (Debian 13: Qt 6.8.2, SoQt 1.6.3 built for it), whose OpenGL area
// is a window of its own in a container widget: a bare examiner viewer and
// a bare render area, each started three times under a window manager
// stopped for two seconds, had their OpenGL window at 440 x 360 and
// 400 x 400, the size of its frame, every time, where Qt 5.15.8 and
// 5.15.15 left it at 100 x 30 every time. There it stays out without a
// word (a line "not needed" when fixes are listed). On another Qt it is
// left out, with one line on standard error.
//
// This file is linked into every windowed program. When the Qt application
// starts, it installs an event filter that watches the OpenGL areas' resize
// events. It remembers the size the toolkit gives an area; when the window
// system, not the toolkit, then changes it, the area is given back the size
// the toolkit chose, and the toolkit redraws it at its proper size. It
// decides when the first OpenGL area is shown: only if the size the toolkit
// gave that area reached the filter first is there a size to give back, and
// the fix goes in; otherwise it is left out, with one line on standard
// error, and changes nothing.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <string>

namespace {

const char *const fix = "gl-area-size";

// The Qt versions this was measured to be needed on, and those it was
// measured not to be.
const char *const measuredQt = "5.15";
const char *const measuredNotNeededQt = "6.8";

// The toolkit's OpenGL area with Qt 5, a QGLWidget (with Qt 6 it is a
// window in a container, and this file stays out). Asked by class name, so
// the file needs no header of Qt's OpenGL module.
bool isGLArea(const QObject *object) { return object->inherits("QGLWidget"); }

class KeepGLAreaSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!decided && event->type() == QEvent::Show && isGLArea(watched)) decide(static_cast<QWidget *>(watched));
        if (decided && !inForce) return false;
        if (event->type() != QEvent::Resize || !isGLArea(watched)) return false;
        QWidget *area = static_cast<QWidget *>(watched);
        if (!event->spontaneous()) {
            // The toolkit (or Qt on its behalf) sized the area: that is
            // the size it should keep.
            area->setProperty(chosenGeometry, area->geometry());
        } else {
            // The window system changed it: put back what the toolkit chose,
            // once this event has been handled.
            if (!inForce) return false;  // not decided yet: the window is not up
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

    // The first OpenGL area shown: the size the toolkit gave it must have
    // come through here, or this filter does not see what it mends.
    void decide(QWidget *area)
    {
        decided = true;
        const QRect chosen = area->property(chosenGeometry).toRect();
        if (!chosen.isValid()) {
            platform::fixLeftOut(fix, "the size the toolkit gives its OpenGL area does not reach it");
            return;
        }
        inForce = true;
        platform::fixInForce(fix, std::string("Qt ") + qVersion() + ", the toolkit's OpenGL area sized " +
                                      std::to_string(chosen.width()) + " x " + std::to_string(chosen.height()) +
                                      " before it shows, and kept so");
    }
    bool decided = false, inForce = false;
};

void installKeepGLAreaSize()
{
    if (!platform::fixWanted(fix)) return;
    if (platform::measuredOn(qVersion(), measuredNotNeededQt)) {
        platform::fixNotNeeded(fix, std::string("Qt ") + qVersion() +
                                        " keeps the toolkit's OpenGL window at its size when the window manager is "
                                        "slow, as measured");
        return;
    }
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt +
                                      "; not needed on " + measuredNotNeededQt + ")");
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new KeepGLAreaSize(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installKeepGLAreaSize)
