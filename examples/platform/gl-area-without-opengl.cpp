// gl-area-without-opengl.cpp - a program on Qt 6 where OpenGL cannot be had
// says so and goes on, as with Qt 5, instead of crashing at its first paint.
//
// Where Qt has no OpenGL (QT_XCB_GL_INTEGRATION=none, a display without
// GLX or EGL), the toolkit built for Qt 5 (SoQt 1.6.0 and 1.6.3) sees it as
// its OpenGL area is made: "Coin error in SoQtGLWidget::SoQtGLWidget():
// OpenGL not available!", and the program goes on without drawing. Built
// for Qt 6 (SoQt 1.6.3 on Qt 6.8.2, Debian 13) the area is a QOpenGLWindow,
// and nothing looks before it is first painted: Qt says "QOpenGLWindow::
// beginPaint: Failed to create context" and paints it all the same, and the
// toolkit's drawing, with no context current, ends the program with a
// segmentation fault. Measured with offscreen-decal under
// QT_XCB_GL_INTEGRATION=none: status 139 in three runs of three, right
// after its "Could not generate texture map"; with Qt 5 it stays running.
//
// To see it without this file: EXAMPLES_PLATFORM_FIXES_OFF=gl-area-without-opengl
// (or the file moved out of examples/platform and a rebuild against the
// toolkit's Qt 6 build); tests/lessons/offscreen-rendering.cpp
// (OffscreenDecal, WithoutOpenGL...: "it ended") fails.
//
// Versions: measured to be needed with SoQt 1.6.3 on Qt 6.8.2 and in force
// on Qt 6.8; on another Qt 6 it is left out with one line on standard error.
// With Qt 5 the file holds nothing.
//
// This file is linked into every windowed program. With Qt 6, as the
// application starts, it tries to make an OpenGL context as the toolkit's
// areas would. Where one can be made it does nothing more. Where none can,
// it says once on standard error that OpenGL is not available and the
// scene cannot be drawn, and keeps every OpenGL window from being painted
// (the expose and update requests that would paint it are dropped), so the
// program runs on with its windows empty, as with Qt 5.

#include <QtCore/QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QOpenGLContext>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

const char *const fix = "gl-area-without-opengl";

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "6.8";

// Drops what would paint an OpenGL window.
class NoPainting : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest ||
                event->type() == QEvent::Paint) &&
               watched->inherits("QOpenGLWindow");
    }
};

void lookForOpenGL()
{
    if (!platform::fixWanted(fix)) return;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return;
    }
    QOpenGLContext probe;
    if (probe.create()) {
        platform::fixInForce(fix, std::string("Qt ") + qVersion() + ", an OpenGL context can be made");
        return;
    }
    platform::fixInForce(fix, std::string("Qt ") + qVersion() + ", no OpenGL context can be made: no OpenGL window is painted");
    std::fprintf(stderr, "%s: OpenGL is not available here, so the scene cannot be drawn\n", program_invocation_short_name);
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new NoPainting(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(lookForOpenGL)

#endif
