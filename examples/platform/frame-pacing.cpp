// frame-pacing.cpp - let an animation run at a display's rate.
//
// After every redraw the toolkit advances its real-time clock, the global
// field "realTime" that engines and self-animating nodes follow. An animated
// scene changes with the clock, the change asks for another redraw, and that
// redraw advances the clock again. On a display with vertical sync the buffer
// swap holds each round to the screen's refresh, about 60 a second. On one
// without (a virtual X server, a remote desktop, software OpenGL) nothing
// holds it: a single turning cone is drawn over a thousand times a second and
// keeps several processor cores busy for pictures no one can see.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and run turning-shape under Xvfb: `top` shows it at 160-200 % of a core
// instead of 16-20 %. tests/suite/platform-fixes.cpp (FramePacing) fails without
// it
// (EXAMPLES_PLATFORM_FIXES_OFF=frame-pacing leaves it out without a rebuild).
//
// Versions: needed with Coin 4.0.0 and SoQt 1.6.0 (Debian 12) and with
// Coin 4.0.3 and SoQt 1.6.3 (Debian 13), where that test counts 270-680
// frames a second instead of at most 90. It uses only the toolkit's public
// interface, so it is in force on every version; it checks that the
// toolkit's own advance is off once it has asked for that, and otherwise
// is left out, with one line on standard error.
//
// This file is linked into every windowed program. It turns the toolkit's
// advance-after-redraw off (SoSceneManager::enableRealTimeUpdate) and makes
// the same advance itself once an OpenGL area has drawn, but no sooner than
// one display frame (1/60 second) after the previous one. An animation then
// runs at about 60 frames a second on any display, at the speed its engines
// give it, and a still scene is not woken at all. The clock's own timer (12
// ticks a second, SoDB::setRealTimeInterval) runs on as before.

#include "fixes.h"

#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/SbTime.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/fields/SoSFTime.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

constexpr double frameSeconds = 1.0 / 60;

SoSFTime *realTime() { return static_cast<SoSFTime *>(SoDB::getGlobalField("realTime")); }

// How long ago the clock last moved, by this file or by its own timer.
double secondsSinceAdvance() { return (SbTime::getTimeOfDay() - realTime()->getValue()).getValue(); }

// Milliseconds until one frame after the clock last moved, rounded up.
int millisecondsToNextFrame() { return qMax(0, int(std::ceil((frameSeconds - secondsSinceAdvance()) * 1000))); }

class PaceRealTime : public QObject {
public:
    explicit PaceRealTime(QObject *parent) : QObject(parent)
    {
        advance_.setSingleShot(true);
        advance_.setTimerType(Qt::PreciseTimer);
        connect(&advance_, &QTimer::timeout, this, [this] {
            // The clock's own timer may have moved it meanwhile: then wait
            // a frame from there.
            if (int wait = millisecondsToNextFrame()) {
                advance_.start(wait);
                return;
            }
            // What the toolkit does after a redraw: set the clock to now,
            // which notifies everything connected to it.
            realTime()->setValue(SbTime::getTimeOfDay());
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The render areas are built by the time their window is shown.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            watchRenderAreas();
        return false;  // the event goes on as usual
    }

private:
    void watchRenderAreas()
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            SoQtComponent *component = SoQtComponent::getComponent(widget);
            if (!component || !component->isOfType(SoQtRenderArea::getClassTypeId())) continue;
            SoGLRenderAction *action = static_cast<SoQtRenderArea *>(component)->getGLRenderAction();
            if (action && !watched_.contains(action)) {
                action->addPreRenderCallback(renderStarts, this);
                watched_.insert(action);
            }
        }
    }

    // A render area is drawing: the next advance is due one frame after
    // the last, by which time this picture is on the screen.
    static void renderStarts(void *data, SoGLRenderAction *)
    {
        PaceRealTime *self = static_cast<PaceRealTime *>(data);
        if (!self->advance_.isActive()) self->advance_.start(millisecondsToNextFrame());
    }

    QTimer advance_;
    QSet<SoGLRenderAction *> watched_;
};

void installPaceRealTime()
{
    const char *fix = "frame-pacing";
    if (!platform::fixWanted(fix)) return;
    SoSceneManager::enableRealTimeUpdate(FALSE);
    // The toolkit must have taken the advance after a redraw off, or the
    // clock would move twice as often as before.
    if (SoSceneManager::isRealTimeUpdateEnabled()) {
        platform::fixLeftOut(fix, "the toolkit kept its own advance of realTime after each redraw");
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new PaceRealTime(application));
    platform::fixInForce(fix, "realTime advanced at most once a display frame (1/60 s)");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPaceRealTime)
