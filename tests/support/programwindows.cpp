/*
 * Builds the main window, works it through child widgets found by object name, and takes it down
 * again. openMainWindow() has to come first, as the members that press buttons or reach Text1
 * dereference mainWindow. pressAbout() keeps the About window in a QPointer, which becomes null
 * when that window is destroyed; closeWindows() waits for exactly this.
 */
#include "programwindows.h"
#include "paste.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace quiventa::testing {
std::unique_ptr<frmMain> shownMainWindow(const std::function<void(frmMain &)> &beforeShow) {
    auto window = std::make_unique<frmMain>();
    if (beforeShow)
        beforeShow(*window);
    window->show();
    // A timeout only warns, so the caller gets the window either way.
    if (!QTest::qWaitForWindowExposed(window.get(), kScreenTimeout))
        qWarning("the main window was not exposed");
    return window;
}

XbmTextBox *text1(const frmMain &window) { return window.findChild<XbmTextBox *>("Text1"); }

QPushButton *button(const frmMain &window, const char *name) {
    return window.findChild<QPushButton *>(name);
}

bool ProgramWindows::openMainWindow(WaitFor waitFor, std::optional<QPoint> place) {
    mainWindow = new frmMain;
    if (place)
        mainWindow->move(*place);
    mainWindow->show();
    return waitFor == WaitFor::Active ? QTest::qWaitForWindowActive(mainWindow, kScreenTimeout)
                                      : QTest::qWaitForWindowExposed(mainWindow, kScreenTimeout);
}

bool ProgramWindows::closeWindows() {
    if (about)
        about->close();
    // Closing discards the window; should it not, the next test still
    // starts without it.
    const bool discarded = QTest::qWaitFor([&] { return about.isNull(); }, 2000);
    // Does nothing when the window has already gone, as the QPointer is then null.
    delete about;
    delete mainWindow;
    // A plain pointer does not clear itself; null makes a second call harmless.
    mainWindow = nullptr;
    return discarded;
}

QList<frmAbout *> ProgramWindows::openAboutWindows() {
    QList<frmAbout *> open;
    // The list includes hidden top-level widgets, so visibility is checked too.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<frmAbout *>(widget); window && window->isVisible())
            open.append(window);
    return open;
}

bool ProgramWindows::pressAbout() {
    button("Command3")->click();
    // Nothing waits between the click and this count, so the About window must be visible by the
    // time click() returns.
    const QList<frmAbout *> open = openAboutWindows();
    if (open.size() != 1)
        return false;
    about = open.first();
    return QTest::qWaitForWindowExposed(about);
}

// The qualified name reaches the free function; a plain text1 would find this member.
XbmTextBox *ProgramWindows::text1() const { return testing::text1(*mainWindow); }

QPushButton *ProgramWindows::button(const char *name) const {
    return testing::button(*mainWindow, name);
}

void ProgramWindows::drawImage(const QString &text) {
    pasteInto(text1(), text);
    button("Command1")->click();
}

} // namespace quiventa::testing
