// quiet-event-reader.cpp - keep a Qt debugging line off standard error.
//
// Qt 5's X11 event reader prints "qt.qpa.events.reader: [heap] N" on
// standard error whenever a burst of window-system events outgrows its
// buffer, which a busy machine or a fast mouse brings about at random. It is
// a message for Qt's own developers, not for the user of a program, and it
// would mix with what the programs and the toolkit have to say there.
//
// Qt keeps the debugging categories of its own (qt.*) quiet by default;
// the line shows where a logging configuration turns them on: a user's or
// the system's qtlogging.ini, such as a developer's desktop may keep.
//
// To see it without this file: tests/suite/platform-fixes.cpp (EventBurst) gives
// first-shape a qtlogging.ini that turns that category on and a burst of
// 2 000 events while it is stopped; without this file its standard error
// holds "qt.qpa.events.reader: [heap] 0", "[heap] 1" and on
// (EXAMPLES_PLATFORM_FIXES_OFF=quiet-event-reader leaves it out without a
// rebuild).
//
// Versions: needed with Qt 5.15.8 (Debian 12), Qt 5.15.15 (Debian 13) and
// Qt 6.8.2 (Debian 13, SoQt 1.6.3), where that test fails without it: Qt 6
// logs the same "qt.qpa.events.reader" lines. In force on Qt 5.15 and 6.8;
// on another Qt it is left out, with one line on standard error.
//
// This file is linked into every windowed program. Before main runs it
// turns that one logging category's debug messages off, which overrides a
// qtlogging.ini; a QT_LOGGING_RULES setting in the environment or a
// QT_LOGGING_CONF file still overrides it, and then, as the application
// starts, one line on standard error says that the fix is left out.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

namespace {

const char *const fix = "quiet-event-reader";

// The Qt versions this was measured to be needed on.
const char *const measuredQt = "5.15, 6.8";

const bool ruled = [] {
    if (!platform::fixWanted(fix)) return false;
    if (!platform::measuredOn(qVersion(), measuredQt)) {
        platform::fixLeftOut(fix, std::string("Qt ") + qVersion() + " is not a version it was measured on (" + measuredQt + ")");
        return false;
    }
    QLoggingCategory::setFilterRules("qt.qpa.events.reader.debug=false");
    return true;
}();

// Qt reads its logging configuration (qtlogging.ini, QT_LOGGING_CONF,
// QT_LOGGING_RULES) as the application starts; once it has, a category of
// the event reader's name must take no debug messages.
void checkQuiet()
{
    if (!ruled) return;
    if (QLoggingCategory("qt.qpa.events.reader").isDebugEnabled())
        platform::fixLeftOut(fix, "QT_LOGGING_RULES or QT_LOGGING_CONF turns the event reader's debug messages on");
    else
        platform::fixInForce(fix, "qt.qpa.events.reader.debug=false");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkQuiet)
