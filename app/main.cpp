#include "app/commandline.h"
#include "app/programsetup.h"
#include "app/programtranslations.h"
#include "core/programidentity.h"
#include "shell/frmmain.h"
#include "shell/programicon.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[]) {
#if defined(SIGXFSZ)
    // A save past the file size limit (ulimit -f) then fails with a
    // message ("file size limit reached") and the window and its text
    // stay, rather than the program being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Read first, without a display: --help and --version end here.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (!commandLine.startWindow)
        return commandLine.exitCode;

    // Qt sees only the program's name: the command line is the program's
    // own, so that no FILE is taken for one of Qt's options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(quiventa::kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(quiventa::kVersionMajor)
                                            .arg(quiventa::kVersionMinor)
                                            .arg(quiventa::kVersionRevision));
    QApplication::setWindowIcon(programicon::icon());
    // Lets a desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName("org.quiventa.Quiventa");
    // Every text in the user's language where a catalogue has it.
    const ProgramTranslations translations;
    // Before any of the program's native windows exists.
    quiventa::installProgramHooks();
    frmMain window;
    if (!commandLine.file.isEmpty())
        window.openStartFile(commandLine.file);
    window.show();
    return app.exec();
}
