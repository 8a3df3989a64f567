// What only a real X server shows: exposure by another program's window,
// switching programs, minimising. Runs under Xvfb with openbox.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/messageboxes.h"
#include "tests/support/otherprogram.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"
#include "tests/support/sampleimages.h"
#include "tests/support/xdotool.h"

#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace quiventa::testing;

class FrmMainX11Test : public QObject, ProgramWindows {
    Q_OBJECT

    // The pixel as the X server shows it, not as the framebuffer holds it.
    QRgb onScreen(int x, int y) { return pixelOnScreen(mainWindow, QPoint(x, y)); }
    bool imageOnScreen() {
        return onScreen(0, 0) == qRgb(0, 0, 0) && onScreen(11, 0) == qRgb(0, 0, 0);
    }
    bool gradientOnScreen() { return onScreen(0, 0) == kTopBand && onScreen(11, 0) == kTopBand; }

    // The worked example: its first and twelfth pixels of row 0 are black.
    void drawImage() {
        ProgramWindows::drawImage(QString::fromStdString(kWorkedExample.text));
        QTRY_VERIFY_WITH_TIMEOUT(imageOnScreen(), kScreenTimeout);
    }

private slots:
    void init() { QVERIFY(openMainWindow(WaitFor::Active, QPoint(100, 100))); }
    void cleanup() { QVERIFY(closeWindows()); }

    void coveringAndUncoveringRepaintsTheWholeArea() {
        drawImage();
        // Cover only the lower right part; the whole client area repaints.
        const QPoint client = mainWindow->mapToGlobal(QPoint(0, 0));
        OtherProgram other(QRect(client + QPoint(300, 100), QSize(120, 120)));
        QVERIFY(other.waitUntilVisible());
        QVERIFY(imageOnScreen());
        other.stop();
        QTRY_VERIFY_WITH_TIMEOUT(gradientOnScreen(), kScreenTimeout);
    }

    void switchingToAnotherProgramAndBackKeepsTheImage() {
        drawImage();
        // Beside the window, covering none of it.
        OtherProgram other(QRect(900, 700, 100, 100));
        QVERIFY(other.waitUntilVisible());
        QVERIFY(other.activate());
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == nullptr, kScreenTimeout);
        mainWindow->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == mainWindow->windowHandle(),
                                 kScreenTimeout);
        QCoreApplication::processEvents();
        // The framebuffer changes at once on a repaint event; the screen a
        // moment later.
        QCOMPARE(mainWindow->canvas().image().pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(imageOnScreen());
    }

    void caretIsBackInTheTextBoxAfterTheEmptyTextMessage() {
        QCOMPARE(boxesShownBy([&] { button("Command1")->click(); }).size(), 1);
        // The handler gives Text1 the focus as soon as the box is closed; the
        // caret shows once the window manager has made the window active
        // again, which a loaded machine can take seconds to do.
        QCOMPARE(mainWindow->focusWidget(), text1());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), text1(), kScreenTimeout);
        QVERIFY(QGuiApplication::focusWindow() == mainWindow->windowHandle());
    }

    // The keyboard's Menu key, as the X server delivers it, opens the
    // picture menu while a button has the focus, wherever the mouse is.
    void menuKeyOpensThePictureMenu() {
        button("Command3")->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), button("Command3"), kScreenTimeout);
        QVERIFY(xdotool({"mousemove", "1200", "1000"}));
        QVERIFY(xdotool({"key", "Menu"}));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow->pictureMenu().isVisible(), kScreenTimeout);
        QVERIFY(mainWindow->pictureArea().contains(
            mainWindow->mapFromGlobal(mainWindow->pictureMenu().pos())));
        QTest::keyClick(&mainWindow->pictureMenu(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow->pictureMenu().isVisible(), kScreenTimeout);
    }

    void minimizeAndRestoreRepaint() {
        drawImage();
        mainWindow->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow->windowHandle()->isExposed(), kScreenTimeout);
        mainWindow->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(gradientOnScreen(), kScreenTimeout);
    }
};

QTEST_MAIN(FrmMainX11Test)
#include "frmmain_x11_test.moc"
