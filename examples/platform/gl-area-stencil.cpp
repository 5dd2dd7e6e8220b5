// gl-area-stencil.cpp - give the Qt 6 OpenGL area the stencil buffer the
// toolkit asks for.
//
// A viewer's Interleaved Rows and Interleaved Columns stereo lay a pattern
// of alternate lines into the stencil buffer and draw each eye through it.
// Built for Qt 6 (SoQt 1.6.3 on Qt 6.8.2, Debian 13), the toolkit's OpenGL
// area is a QOpenGLWindow made without a stencil buffer, though the area
// says it has one (SoQtGLWidget::getStencilBuffer() is TRUE). Measured with
// a bare render area whose scene has a callback printing what the
// framebuffer it draws into holds: GL_STENCIL_BITS 0, the window's format
// 0 stencil bits; the same after setStencilBuffer(TRUE); 8 and 8 once Qt's
// default surface format asks for 8 stencil bits before the area is made.
// Without a stencil the pattern goes nowhere and both eyes cover every line.
// Qt 5's area, a QGLWidget, has its stencil.
//
// To see it without this file: EXAMPLES_PLATFORM_FIXES_OFF=gl-area-stencil,
// or move it out of examples/platform and rebuild against the toolkit's
// Qt 6 build; tests/suite/platform-fixes.cpp (StencilBitmap: "the two eyes do not
// take alternate lines") fails.
//
// Versions: measured to be needed on Qt 6.8 (SoQt 1.6.3) and in force there,
// as the application starts: Qt's default surface format then asks for 8
// stencil bits, which every OpenGL window made after it gets (the toolkit's
// areas are all made after SoQt::init). With Qt 5 it holds nothing; on other
// Qt 6 versions it is left out with one line on standard error.

#include <QtCore/QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QSurfaceFormat>

#include <string>

namespace {

const char *const measuredQt = "6.8";

void askForStencil()
{
    const char *fix = "gl-area-stencil";
    if (!platform::fixWanted(fix)) return;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return;
    }
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.stencilBufferSize() < 8) format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    platform::fixInForce(fix, std::string("Qt ") + qVersion() + ", OpenGL windows made with 8 stencil bits");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(askForStencil)

#endif
