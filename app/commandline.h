// The window program's command line: --help, --version and one optional
// FILE to open at start.
//
// It is read before the QApplication exists, so that --help and --version
// work without a display; Qt's own options (-platform, -style...) are not
// taken from it, the QT_* environment variables set those instead.
#pragma once

#include <QString>
#include <QStringList>

// The status when the help or the version cannot be written out.
inline constexpr int kWriteErrorStatus = 73;

struct CommandLine {
    // Whether to start the window or to end at once with `exitCode`.
    bool startWindow = true;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    // The file to open once the window is shown, or empty.
    QString file;
};

// Reads `arguments` (the program's name first). Needs a QCoreApplication
// for the translations of its texts.
CommandLine parseCommandLine(const QStringList &arguments);

// argv as the strings parseCommandLine reads; a file name keeps its bytes
// (nativefilename), even those that are not UTF-8.
QStringList commandLineArguments(int argc, char *argv[]);

// The same for main(): makes a QCoreApplication of its own for the time of
// the reading, prints what there is to print and returns the result.
CommandLine readCommandLine(int argc, char *argv[]);
