// The program's two windows for a window test: a Qt Test class derives from
// it (after QObject) and calls openMainWindow() in its init() and
// closeWindows() in its cleanup(), so that every test function starts with
// a fresh, shown main window and leaves no window behind.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class frmAbout;
class frmMain;
class QPushButton;
class XbmTextBox;

namespace quiventa::testing {

// How long a test waits for the window system (a window mapped, activated,
// repainted on screen): generous, since a loaded machine (the whole suite in
// parallel, the sanitizer build among it) can take seconds, and a condition
// that holds ends the wait at once.
inline constexpr int kScreenTimeout = 30000;

// A main window of its own, for tests that need more than one at a time:
// `beforeShow` runs on it before it is shown; it is then shown and waited
// for until exposed.
std::unique_ptr<frmMain> shownMainWindow(const std::function<void(frmMain &)> &beforeShow = {});
XbmTextBox *text1(const frmMain &window);
QPushButton *button(const frmMain &window, const char *name);

class ProgramWindows {
public:
    enum class WaitFor { Exposed, Active };

    // Creates frmMain, puts it at `place` if given, shows it and waits until
    // the window system shows it (Exposed) or has made it active.
    bool openMainWindow(WaitFor waitFor = WaitFor::Exposed,
                        std::optional<QPoint> place = std::nullopt);

    // Closes the About window if one is open and waits until it has
    // discarded itself, then deletes the main window. False when the About
    // window was not discarded (it is deleted all the same).
    bool closeWindows();

    // Presses the main window's "About" and takes the one About window that
    // is then open, once it is shown. False unless exactly one is open.
    bool pressAbout();

    static QList<frmAbout *> openAboutWindows();

    XbmTextBox *text1() const;
    QPushButton *button(const char *name) const;

    // Pastes `text` into Text1 and presses "Draw Image".
    void drawImage(const QString &text);

    frmMain *mainWindow = nullptr;
    QPointer<frmAbout> about;
};

} // namespace quiventa::testing
