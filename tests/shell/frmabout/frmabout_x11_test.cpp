// What only a real X server shows of the About window: its place on the
// screen, its absence from the task bar, and its repaint when another
// program's window uncovers it. Runs under Xvfb with openbox.
#include "shell/canvas.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "tests/support/otherprogram.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace quiventa::testing;

class FrmAboutX11Test : public QObject, ProgramWindows {
    Q_OBJECT

    // A point of the About window's client area as the X server shows it.
    QRgb onScreen(QPoint point) { return pixelOnScreen(about, point); }

    static QString windowState(WId window) {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
        if (!xprop.waitForFinished(5000))
            return "xprop did not finish";
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    }

private slots:
    void init() { QVERIFY(openMainWindow(WaitFor::Active, QPoint(600, 400))); }
    void cleanup() { QVERIFY(closeWindows()); }

    void staysOffTheTaskBarAtItsPlace() {
        for (int opening = 1; opening <= 2; ++opening) {
            QVERIFY(pressAbout());
            QTRY_VERIFY2(windowState(about->winId()).contains("_NET_WM_STATE_SKIP_TASKBAR"),
                         qPrintable(windowState(about->winId())));
            QTRY_COMPARE_WITH_TIMEOUT(about->mapToGlobal(QPoint(0, 0)), QPoint(156, 129),
                                      kScreenTimeout);
            about->close();
            QTRY_VERIFY_WITH_TIMEOUT(about.isNull(), kScreenTimeout);
        }
        // The main window keeps its button.
        QVERIFY(!windowState(mainWindow->winId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));
    }

    void secondPressActivatesTheOpenWindow() {
        QVERIFY(pressAbout());
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == about->windowHandle(),
                                 kScreenTimeout);
        QPointer<frmAbout> first = about;
        mainWindow->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == mainWindow->windowHandle(),
                                 kScreenTimeout);
        QVERIFY(pressAbout());
        QCOMPARE(about, first);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == about->windowHandle(),
                                 kScreenTimeout);
    }

    void uncoveringRepaintsTheGradientUnderTheLabels() {
        QVERIFY(pressAbout());
        // Two points that no control covers; the second stays uncovered.
        const QPoint covered(100, 140), elsewhere(430, 10);
        const QRgb band38 = qRgb(0, 0, 107), band3 = qRgb(0, 0, 247);
        QTRY_COMPARE_WITH_TIMEOUT(rgbText(onScreen(covered)), rgbText(band38), kScreenTimeout);
        QCOMPARE(rgbText(onScreen(elsewhere)), rgbText(band3));

        // Something else drawn there stays until the window system asks for
        // a repaint.
        about->canvas().fillRect(-100, -100, 100000, 100000, {255, 0, 0});
        QTRY_COMPARE_WITH_TIMEOUT(rgbText(onScreen(covered)), rgbText(qRgb(255, 0, 0)),
                                  kScreenTimeout);

        const QPoint client = about->mapToGlobal(QPoint(0, 0));
        OtherProgram other(QRect(client.x() + 60, client.y() + 110, 120, 60));
        QVERIFY(other.waitUntilVisible());
        QCOMPARE(rgbText(onScreen(elsewhere)), rgbText(qRgb(255, 0, 0)));
        other.stop();

        // The whole client area shows the gradient again, the labels and the
        // line still over it.
        QTRY_COMPARE_WITH_TIMEOUT(rgbText(onScreen(covered)), rgbText(band38), kScreenTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(rgbText(onScreen(elsewhere)), rgbText(band3), kScreenTimeout);
        QCOMPARE(rgbText(onScreen(QPoint(100, 160))), rgbText(qRgb(128, 128, 128)));
        const QRect title = about->findChild<QLabel *>("lblTitle")->geometry();
        const QImage shot =
            about->screen()
                ->grabWindow(about->winId(), title.x(), title.y(), title.width(), title.height())
                .toImage();
        // White text over blue: its pixels are the ones with much red in them.
        int text = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                text += qRed(shot.pixel(x, y)) > 160;
        QVERIFY2(text > 20, qPrintable(QStringLiteral("%1 text pixels in the title").arg(text)));
    }
};

QTEST_MAIN(FrmAboutX11Test)
#include "frmabout_x11_test.moc"
