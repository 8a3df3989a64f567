#include "core/programidentity.h"
#include "shell/frmmain.h"
#include "shell/programtranslations.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(quiventa::kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(quiventa::kVersionMajor)
                                            .arg(quiventa::kVersionMinor)
                                            .arg(quiventa::kVersionRevision));
    QApplication::setWindowIcon(QIcon(":/icons/quiventa.xpm"));
    // Lets a desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName("org.quiventa.Quiventa");
    // Every text in the user's language where a catalogue has it.
    const ProgramTranslations translations;
    frmMain window;
    window.show();
    return app.exec();
}
