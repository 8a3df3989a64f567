/*
 * Runs xmessage as a child process and acts on its window through xdotool, which looks for the
 * window class rather than this process. activate() searches visible windows only, so
 * waitUntilVisible() belongs before it.
 */
#include "otherprogram.h"
#include "xdotool.h"

#include <QtTest>

namespace quiventa::testing {

OtherProgram::OtherProgram(const QRect &geometry) {
    process_.start("xmessage", {"-geometry",
                                QStringLiteral("%1x%2+%3+%4")
                                    .arg(geometry.width())
                                    .arg(geometry.height())
                                    .arg(geometry.x())
                                    .arg(geometry.y()),
                                "another program"});
}

OtherProgram::~OtherProgram() { stop(); }

bool OtherProgram::waitUntilVisible() {
    // A failed start ends the wait here, without the ten seconds of polling for the window.
    return process_.waitForStarted(5000) &&
           QTest::qWaitFor(
               [] {
                   return xdotool({"search", "--onlyvisible", "--class", "xmessage"});
               },
               10000);
}

bool OtherProgram::activate() {
    return xdotool({"search", "--onlyvisible", "--class", "xmessage", "windowactivate", "--sync"});
}

void OtherProgram::stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // kill() gives the program no chance to refuse or delay its end.
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace quiventa::testing
