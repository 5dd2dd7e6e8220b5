// x11-on-wayland.cpp - draw through XWayland on a Wayland desktop.
//
// Most desktops today (GNOME, KDE and others) start a Wayland session and
// set XDG_SESSION_TYPE=wayland, and Qt 5 then opens its windows on its
// Wayland platform. There the toolkit's OpenGL area draws nothing: the
// window comes up with its title and frame, and a white area where the
// scene should be. The toolkit's area is a QGLWidget inside the
// component's window, and on Qt 5's Wayland platform a QGLWidget inside
// another widget is painted but never shown (one that is a window of its
// own does show). On Qt's X11 platform the same program draws its scene,
// through XWayland, the X server these sessions run beside the compositor.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and start first-shape in a Wayland session (XDG_SESSION_TYPE=wayland and
// WAYLAND_DISPLAY set), for instance under weston's headless backend with
// XWayland (tests/README.md, "Desktops", has the commands): its window is white.
// tests/suite/desktops.cpp (WaylandDesktop, OnAWaylandDesktop) fails without it
// (EXAMPLES_PLATFORM_FIXES_OFF=x11-on-wayland leaves it out without a
// rebuild).
//
// Versions: needed with Qt 5.15.8 (Debian 12), where the area is white, and
// with Qt 5.15.15 (Debian 13), which chooses its Wayland platform there
// too: that test finds no X window without this file (whether the area is
// white there was not looked at), and with Qt 6.8.2 (Debian 13, SoQt 1.6.3),
// where that test finds no X window either. In force on Qt 5.15 and 6.8; on
// another Qt it is left out, with one line on standard error.
//
// This file is linked into every windowed program. Before main runs, when
// the user has chosen no Qt platform (QT_QPA_PLATFORM unset or empty), it
// chooses Qt's X11 platform, xcb: what Qt chooses anyway on an X11 desktop,
// and on a Wayland desktop the way through XWayland. Where no X server runs
// (no DISPLAY), start-up then fails as it does on any desktop without a
// display, and startup-failure.cpp says that the program needs one.
//
// A platform the user chose is kept: QT_QPA_PLATFORM, or a -platform
// argument (Qt takes that before the environment). So is a chosen Wayland
// platform, for a Qt whose Wayland platform shows the area; once the
// application has started on it, one line on standard error says that the
// area may stay white there and how to draw through XWayland instead.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "5.15, 6.8";

const bool x11Chosen = [] {
    const char *fix = "x11-on-wayland";
    if (!platform::fixWanted(fix)) return false;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return false;
    }
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen) {
        platform::fixInForce(fix, std::string("the platform the user chose is kept: QT_QPA_PLATFORM=") + chosen);
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    platform::fixInForce(fix, "QT_QPA_PLATFORM=xcb");
    return true;
}();

void warnOnWayland()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::fprintf(stderr,
                     "%s: on Qt's Wayland platform the OpenGL area may stay white; "
                     "QT_QPA_PLATFORM=xcb draws it through XWayland.\n",
                     qPrintable(QCoreApplication::applicationName()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(warnOnWayland)
