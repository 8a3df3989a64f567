// What only a real X server shows: exposure by another program's window,
// switching programs, minimising. Runs under Xvfb with openbox.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "guitestsupport.h"

#include <QProcess>
#include <QPushButton>
#include <QScreen>

// Drives a shown frmMain through the window manager and a helper process, then reads pixels back
// to tell whether the drawn image survived or the gradient replaced it. Two probe pixels in row 0
// decide this: both black means the image, both top-band blue means a repaint. Each test gets a
// fresh window from init, which cleanup deletes. The X server and the other processes work
// asynchronously, so a change is awaited by polling, while a state that must persist is checked
// once.
class FrmMainX11Test : public QObject {
    Q_OBJECT

    frmMain *window = nullptr;

    // The pixel as the X server shows it, not as the framebuffer holds it.
    QRgb onScreen(int x, int y) {
        const QImage shot = window->screen()->grabWindow(window->winId(), x, y, 1, 1).toImage();
        return shot.pixel(0, 0);
    }
    // kSmallImage is 12 pixels wide, and its first row is 0x01, 0x08: bit 0 of the first byte is x
    // 0, bit 3 of the second is x 8 + 3 = 11. Testing both ends shows that the whole row arrived.
    bool imageOnScreen() { return onScreen(0, 0) == qRgb(0, 0, 0) && onScreen(11, 0) == qRgb(0, 0, 0); }
    bool gradientOnScreen() { return onScreen(0, 0) == kTopBand && onScreen(11, 0) == kTopBand; }

    void drawImage() {
        pasteInto(window->findChild<XbmTextBox *>("Text1"), kSmallImage);
        window->findChild<QPushButton *>("Command1")->click();
        QTRY_VERIFY(imageOnScreen());
    }

    // Another program's window at a place on the screen, once it is mapped.
    std::unique_ptr<QProcess> startOtherProgram(QPoint place, QSize size) {
        auto process = std::make_unique<QProcess>();
        process->start("xmessage", {"-geometry", QStringLiteral("%1x%2+%3+%4")
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(place.x())
                                                     .arg(place.y()),
                                    "another program"});
        // The test macros leave by a plain return, which this function could not compile because
        // it returns a value. Inside the lambda a failure is recorded, and the process is still
        // handed back.
        [&] {
            QVERIFY(process->waitForStarted(5000));
            QTRY_VERIFY_WITH_TIMEOUT(otherProgramVisible(), 10000);
        }();
        return process;
    }

    // Matches by class, so a window left by an earlier process would count too; stop therefore
    // waits for the process to end.
    static bool otherProgramVisible() { return xdotool({"search", "--onlyvisible", "--class", "xmessage"}); }

    static bool xdotool(const QStringList &arguments) {
        QProcess tool;
        tool.start("xdotool", arguments);
        return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    void stop(std::unique_ptr<QProcess> &process) {
        process->kill();
        process->waitForFinished(5000);
    }

private slots:
    void init() {
        window = new frmMain;
        window->move(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }

    void coveringAndUncoveringRepaintsTheWholeArea() {
        drawImage();
        // Cover only the lower right part; the whole client area repaints.
        const QPoint client = window->mapToGlobal(QPoint(0, 0));
        // Covers x 300 to 419 and y 100 to 219 of the client area, away from both probes, so a
        // gradient at the probes later means more than the uncovered part was repainted.
        auto other = startOtherProgram(client + QPoint(300, 100), QSize(120, 120));
        QVERIFY(imageOnScreen());
        stop(other);
        QTRY_VERIFY(gradientOnScreen());
    }

    void switchingToAnotherProgramAndBackKeepsTheImage() {
        drawImage();
        // Beside the window, covering none of it.
        auto other = startOtherProgram(QPoint(900, 700), QSize(100, 100));
        QVERIFY(xdotool({"search", "--onlyvisible", "--class", "xmessage", "windowactivate",
                         "--sync"}));
        QTRY_VERIFY(QGuiApplication::focusWindow() == nullptr);
        window->activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == window->windowHandle());
        // Handles repaint events already queued, so that one caused by the switch would show in
        // the framebuffer check.
        QCoreApplication::processEvents();
        // The framebuffer changes at once on a repaint event; the screen a
        // moment later.
        QCOMPARE(window->canvas().image().pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(imageOnScreen());
        stop(other);
    }

    void caretIsBackInTheTextBoxAfterTheEmptyTextMessage() {
        auto *text1 = window->findChild<XbmTextBox *>("Text1");
        QVERIFY(withMessageBox([&] { window->findChild<QPushButton *>("Command1")->click(); },
                               [](QMessageBox *) {}));
        QTRY_COMPARE(QApplication::focusWidget(), text1);
        QVERIFY(QGuiApplication::focusWindow() == window->windowHandle());
    }

    void minimizeAndRestoreRepaint() {
        drawImage();
        window->showMinimized();
        // Restoring before the window has lost its exposure might bring no new expose event.
        QTRY_VERIFY(!window->windowHandle()->isExposed());
        window->showNormal();
        QTRY_VERIFY(gradientOnScreen());
    }
};

QTEST_MAIN(FrmMainX11Test)
#include "frmmain_x11_test.moc"
