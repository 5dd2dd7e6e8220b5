// quiet-event-reader.cpp - keep a Qt debugging line off standard error.
//
// Qt 5's X11 event reader prints "qt.qpa.events.reader: [heap] N" on
// standard error whenever a burst of window-system events outgrows its
// buffer, which a busy machine or a fast mouse brings about at random. It is
// a message for Qt's own developers, not for the user of a program, and it
// would mix with what the programs and the toolkit have to say there.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and run the input-storm tests on a busy machine; now and then a program's
// standard error holds "qt.qpa.events.reader: [heap] ...".
//
// This file is linked into every windowed program. Before main runs it turns
// that one logging category's debug messages off; a QT_LOGGING_RULES
// setting in the environment still overrides it.

#include "fixes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

namespace {

const char *const fix = "quiet-event-reader";

const bool ruled = [] {
    if (!platform::fixWanted(fix)) return false;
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
