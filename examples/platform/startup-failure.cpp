// startup-failure.cpp - make a failed toolkit start-up end with status 1.
//
// Every windowed program tests the window that SoQt::init returns and exits
// with status 1 when there is none. With Qt 5 underneath, that test never
// sees a failure: when the display cannot be opened Qt reports a fatal error
// while SoQt::init is still creating the application, and a fatal error
// aborts the process (status 134 and a core dump), losing whatever the
// program had buffered on standard output.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and start any windowed program with DISPLAY=:99 (no server there): Qt's
// "could not connect to display" ends in an abort, status 134.
// tests/suite/every-program.cpp (EndsWithStatusOneWithoutADisplay) fails without
// it
// (EXAMPLES_PLATFORM_FIXES_OFF=startup-failure leaves it out without a
// rebuild).
//
// Versions: needed with Qt 5.15.8 (Debian 12), Qt 5.15.15 (Debian 13) and
// Qt 6.8.2 (Debian 13, SoQt 1.6.3): status 134 on each without it. In force
// on Qt 5.15 and 6.8, once Qt hands its messages to this file's handler; on
// another Qt it is left out, with one line on standard error.
//
// This file is linked into every windowed program. Before main runs it
// installs a Qt message handler that turns a fatal message raised while the
// Qt application is still starting up into the exit the programs ask for: the message is
// printed as Qt would print it, buffered output is flushed, and the process
// ends with status 1. Fatal messages after start-up keep Qt's own handling.
//
// On a Wayland desktop the programs draw through XWayland (x11-on-wayland.cpp).
// Where no X server runs beside the compositor (DISPLAY not set), Qt's
// message speaks only of a platform plugin that could not be loaded, so one
// more line says what is missing: an X server, XWayland.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "5.15, 6.8";

QtMessageHandler previousHandler = nullptr;

bool isSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

bool waylandWithoutX()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    return !isSet("DISPLAY") && (isSet("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0));
}

void exitOnStartupFailure(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && QCoreApplication::startingUp()) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        if (waylandWithoutX())
            std::fprintf(stderr, "%s: this program draws through X11 and needs an X server: on a Wayland "
                                 "desktop, XWayland (DISPLAY is not set).\n",
                         program_invocation_short_name);
        std::fflush(nullptr);
        // _exit, not exit: the toolkit is half started, and running its
        // clean-up handlers now could crash on the way out.
        _exit(1);
    }
    previousHandler(type, context, message);
}

const bool installed = [] {
    const char *fix = "startup-failure";
    if (!platform::fixWanted(fix)) return false;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return false;
    }
    previousHandler = qInstallMessageHandler(exitOnStartupFailure);
    // Qt must now hand its messages here: installed again, the handler
    // gives back itself.
    if (qInstallMessageHandler(exitOnStartupFailure) != exitOnStartupFailure) {
        qInstallMessageHandler(previousHandler);
        platform::fixLeftOut(fix, "Qt does not take its message handler");
        return false;
    }
    platform::fixInForce(fix, "a fatal Qt message while the application starts ends the program with status 1");
    return true;
}();

} // namespace
