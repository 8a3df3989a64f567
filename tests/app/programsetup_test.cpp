// The program-wide hooks belong to the program's set-up, not to a window:
// windows built before installProgramHooks() get Qt's plain accessible
// objects, and windows built after it the program's own. This program is
// built without the start-up hook that the other test programs have
// (tests/support/programhooks.cpp), so that it sees the difference.
#include "app/programsetup.h"
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/mainwindowaccessible.h"
#include "shell/xbmtextbox.h"
#include "shell/xbmtextboxaccessible.h"

#include <QAccessible>
#include <QtTest>

#include <utility>

class ProgramSetupTest : public QObject {
    Q_OBJECT

    // Whether the window and its text box have the program's own
    // accessible objects.
    static std::pair<bool, bool> ownAccessibles(frmMain &window) {
        auto *box = window.findChild<XbmTextBox *>("Text1");
        return {dynamic_cast<MainWindowAccessible *>(
                    QAccessible::queryAccessibleInterface(&window)) != nullptr,
                dynamic_cast<XbmTextBoxAccessible *>(QAccessible::queryAccessibleInterface(box)) !=
                    nullptr};
    }

private slots:
    void hooksComeFromTheSetUpNotFromTheWindows() {
        {
            frmMain before;
            QCOMPARE(ownAccessibles(before), std::make_pair(false, false));
        }
        quiventa::installProgramHooks();
        quiventa::installProgramHooks(); // a second call changes nothing
        frmMain after;
        QCOMPARE(ownAccessibles(after), std::make_pair(true, true));
        // The main window's accessible object lists the picture area after
        // the controls, once.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&after);
        int pictureAreas = 0;
        for (int i = 0; i < window->childCount(); ++i)
            if (window->child(i) && window->child(i)->object() == &after.canvas())
                ++pictureAreas;
        QCOMPARE(pictureAreas, 1);
    }
};

QTEST_MAIN(ProgramSetupTest)
#include "programsetup_test.moc"
