// Another program's window on the X server of a window test (xmessage, from
// x11-utils), for covering the program's windows and taking the activation
// from them.
#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>

namespace quiventa::testing {

class OtherProgram {
public:
    // Starts the program with its window at `geometry` (screen coordinates).
    explicit OtherProgram(const QRect &geometry);
    // Stops it, if it still runs.
    ~OtherProgram();

    // True once the window is mapped, within ten seconds.
    bool waitUntilVisible();
    // Activates its window, as a click on it would.
    bool activate();
    // Stops the program: its window goes away and uncovers what it covered.
    void stop();

private:
    QProcess process_;
};

} // namespace quiventa::testing
