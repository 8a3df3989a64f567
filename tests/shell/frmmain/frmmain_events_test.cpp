// The main window's repaint events, in-process on the offscreen platform:
// each of them paints the gradient over the whole client area, in the
// drawing units of the moment, and nothing else erases a painted image.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/programwindow.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"
#include "tests/support/sampleimages.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace quiventa::testing;

namespace {

QRgb blue(int b) { return qRgb(0, 0, b); }

} // namespace

class FrmMainEventsTest : public QObject, ProgramWindows {
    Q_OBJECT

    QRgb at(int x, int y) { return mainWindow->canvas().image().pixel(x, y); }
    bool imageShown() { return at(0, 0) == qRgb(0, 0, 0) && at(11, 0) == qRgb(0, 0, 0); }
    bool gradientShown() { return at(0, 0) == kTopBand && at(11, 0) == kTopBand; }

    // The worked example: its first and twelfth pixels of row 0 are black.
    void drawImage() {
        ProgramWindows::drawImage(QString::fromStdString(kWorkedExample.text));
        QVERIFY(imageShown());
    }

    // Another top-level window, one of the program's own or not.
    std::unique_ptr<QWidget> otherWindow(bool isForm) {
        auto other = std::make_unique<QWidget>();
        if (isForm)
            programwindow::markAsProgramWindow(other.get());
        other->resize(100, 100);
        other->show();
        other->activateWindow();
        [&] { QTRY_COMPARE(QGuiApplication::focusWindow(), other->windowHandle()); }();
        return other;
    }

    void backToMainWindow() {
        mainWindow->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow->windowHandle());
    }

private slots:
    void init() { QVERIFY(openMainWindow()); }
    void cleanup() { QVERIFY(closeWindows()); }

    void initializePaintsInTwipsBeforeShowing() {
        frmMain hidden;
        const QImage image = hidden.canvas().image();
        // 92 twips a band at 15 twips a pixel: bands start at rows 0, 6, ...
        // and the 63rd runs from row 380 past the bottom edge.
        QCOMPARE(image.pixel(0, 0), blue(255));
        QCOMPARE(image.pixel(454, 5), blue(255));
        QCOMPARE(image.pixel(0, 6), blue(251));
        QCOMPARE(image.pixel(0, 379), blue(11));
        QCOMPARE(image.pixel(0, 384), blue(7));
    }

    void imageStaysThroughQtsOwnRepaints() {
        drawImage();
        mainWindow->update();
        mainWindow->repaint();
        button("Command1")->repaint();
        QCoreApplication::processEvents();
        QVERIFY(imageShown());
        QVERIFY(mainWindow->grab().toImage().pixel(0, 0) == qRgb(0, 0, 0));
    }

    void paintAfterDrawImageIsInPixels() {
        drawImage();
        const QRgb leftBelow = at(0, 378);
        mainWindow->hide();
        mainWindow->show(); // the window system exposes it again: Paint
        QTRY_VERIFY(gradientShown());
        // 6 pixels a band; rows 378 to 384 are left as they were.
        QCOMPARE(at(0, 5), blue(255));
        QCOMPARE(at(0, 6), blue(251));
        QCOMPARE(at(0, 377), blue(7));
        QCOMPARE(at(0, 378), leftBelow);
    }

    void resizeRepaintsWithTheNewBandHeight() {
        drawImage();
        mainWindow->resize(455, 700);
        QTRY_COMPARE(mainWindow->canvas().image().height(), 700);
        // 700 / 63 rounds to 11; rows 693 on show the window's own colour.
        QCOMPARE(at(0, 10), blue(255));
        QCOMPARE(at(0, 11), blue(251));
        QCOMPARE(at(0, 692), blue(7));
        QCOMPARE(at(0, 699), mainWindow->palette().color(QPalette::Window).rgb());
    }

    void minimizeAndRestoreRepaint() {
        drawImage();
        mainWindow->showMinimized();
        mainWindow->showNormal();
        QTRY_VERIFY(gradientShown());
    }

    void comingBackFromAnotherFormActivates() {
        drawImage();
        auto about = otherWindow(true);
        QVERIFY(imageShown()); // leaving is no event of the main window
        backToMainWindow();
        QVERIFY(gradientShown());
    }

    void comingBackFromAMessageBoxIsNoActivation() {
        drawImage();
        auto box = otherWindow(false);
        backToMainWindow();
        QVERIFY(imageShown());
    }

    void windowTakesFocusWhenNoControlCan() {
        drawImage();
        for (QWidget *control : mainWindow->findChildren<QWidget *>())
            control->setEnabled(false);
        auto about = otherWindow(true);
        // Coming back activates the window and gives it the focus itself.
        backToMainWindow();
        QTRY_COMPARE(QApplication::focusWidget(), mainWindow);
        QVERIFY(gradientShown());
    }
};

QTEST_MAIN(FrmMainEventsTest)
#include "frmmain_events_test.moc"
