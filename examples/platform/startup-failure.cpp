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
//
// This file is linked into every windowed program. Before main runs it
// installs a Qt message handler that turns a fatal message raised while the
// Qt application is still starting up into the exit the programs ask for: the message is
// printed as Qt would print it, buffered output is flushed, and the process
// ends with status 1. Fatal messages after start-up keep Qt's own handling.

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

void exitOnStartupFailure(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && QCoreApplication::startingUp()) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(nullptr);
        // _exit, not exit: the toolkit is half started, and running its
        // clean-up handlers now could crash on the way out.
        _exit(1);
    }
    previousHandler(type, context, message);
}

const bool installed = (previousHandler = qInstallMessageHandler(exitOnStartupFailure), true);

} // namespace
