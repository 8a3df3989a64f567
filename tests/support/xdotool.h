// xdotool (package xdotool) for the tests under a real X server: finding
// windows of other processes and acting on them as the window system's user
// would.
#pragma once

#include <QString>
#include <QStringList>
#include <QWindow>

#include <optional>

namespace quiventa::testing {

// Runs xdotool with the arguments: its standard output, trimmed, when it
// ends normally with status 0 within five seconds; nothing otherwise (a
// search that finds no window ends with status 1).
std::optional<QString> xdotoolOutput(const QStringList &arguments);

// The same when only success counts.
bool xdotool(const QStringList &arguments);

// The first visible window of process `pid` whose title is exactly
// `title`, or 0 while there is none.
WId visibleWindowOf(qint64 pid, const QString &title);

} // namespace quiventa::testing
