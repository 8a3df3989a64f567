/*
 * Runs xdotool as a child process for each request and turns its exit into an optional result, on
 * which the other functions build.
 */
#include "xdotool.h"

#include <QProcess>

namespace quiventa::testing {
namespace {

// `text` as a POSIX extended regular expression that matches just it, as
// xdotool's --name takes it.
QString literalPattern(const QString &text) {
    QString pattern;
    for (const QChar c : text) {
        // A backslash goes before each special character: "a.b (1)" becomes "a\.b \(1\)".
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

std::optional<QString> xdotoolOutput(const QStringList &arguments) {
    QProcess tool;
    tool.start("xdotool", arguments);
    // waitForFinished() is also false when the program could not be started.
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList &arguments) { return xdotoolOutput(arguments).has_value(); }

WId visibleWindowOf(qint64 pid, const QString &title) {
    const std::optional<QString> found =
        xdotoolOutput({"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                       "^" + literalPattern(title) + "$"});
    // The search prints one window id a line; the first is taken, and text that is no number gives
    // 0.
    return found ? found->section('\n', 0, 0).toULongLong() : 0;
}

} // namespace quiventa::testing
