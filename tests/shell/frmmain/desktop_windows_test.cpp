// The program's windows as a real desktop shows them, on X11 (Xvfb with
// openbox) and on Wayland (weston's headless compositor, where no window is
// ever activated), at the scales that CTest gives through QT_SCALE_FACTOR.
// The program is driven in-process; each check finds the window's own
// rendering on the screen, pixel for pixel, and reads in that rendering
// what must be there.
#include "shell/backgroundwork.h"
#include "shell/canvas.h"
#include "shell/checkwindow.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/desktopscreen.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"
#include "tests/support/sampleimages.h"
#include "tests/support/viewerfiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace quiventa::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;

// Counts the exposures of a native window from now on.
class ExposureCounter : public QObject {
public:
    explicit ExposureCounter(QWindow *window) : window_(window) {
        window->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *window_;
};

// The device pixel at the middle of a logical one.
QPoint device(QPoint logical, qreal ratio) {
    return QPoint(qFloor((logical.x() + 0.5) * ratio), qFloor((logical.y() + 0.5) * ratio));
}

} // namespace

class DesktopWindowsTest : public QObject, ProgramWindows {
    Q_OBJECT

    QTemporaryDir folder;

    // Typed in rather than pasted: on Wayland a client without a seat has
    // no clipboard.
    void drawImage(const QString &text) {
        text1()->setPlainText(text);
        button("Command1")->click();
    }

    // With QUIVENTA_SCREENSHOTS=FOLDER, the screen around `window`, its
    // frame included, goes to FOLDER/NAME-PLATFORM.png (for the manual).
    static void saveScreenshotOf(QWidget *window, const char *name) {
        const QString folder = qEnvironmentVariable("QUIVENTA_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        const QImage screen = screenshot();
        const std::optional<QPoint> place = placeOf(screen, rendering(window));
        QVERIFY(place);
        const QSize size = rendering(window).size();
        const QRect around =
            QRect(*place, size).adjusted(-12, -40, 12, 12).intersected(screen.rect());
        QVERIFY(screen.copy(around).save(
            QStringLiteral("%1/%2-%3.png").arg(folder, name, QGuiApplication::platformName())));
    }

    qreal ratio() const { return mainWindow->devicePixelRatioF(); }
    QImage pictureArea() { return rendering(mainWindow, mainWindow->pictureArea()); }
    QRgb at(const QImage &rendered, int x, int y) {
        return rendered.pixel(device(QPoint(x, y), ratio())) | 0xFF000000u;
    }
    // The worked example's first and twelfth pixels of row 0 are black,
    // its second white; the gradient's top band lies right of it.
    bool showsImage(const QImage &rendered) {
        return at(rendered, 0, 0) == kBlack && at(rendered, 11, 0) == kBlack &&
               at(rendered, 1, 0) == qRgb(255, 255, 255) && at(rendered, 100, 0) == kTopBand;
    }
    bool showsGradientOnly(const QImage &rendered) {
        return at(rendered, 0, 0) == kTopBand && at(rendered, 11, 0) == kTopBand &&
               at(rendered, 0, 100) != kTopBand;
    }

    // Runs `action`, waits for its message box and for the screen to show
    // it; gives its text and closes it.
    QString messageBoxOnScreen(const std::function<void()> &action) {
        QString text;
        bool onScreen = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !text.isNull())
                return;
            text = box->text();
            poll.stop();
            onScreen =
                QTest::qWaitForWindowExposed(box, kScreenTimeout) && screenShows(rendering(box));
            box->button(QMessageBox::Ok)->click();
        });
        poll.start();
        action();
        if (!QTest::qWaitFor([&] { return !text.isNull(); }, kScreenTimeout))
            return QStringLiteral("(no message box)");
        return onScreen ? text : QStringLiteral("(not on screen) ") + text;
    }

    // What a window of the program that showed over the main window looked
    // like, and the main window's exposures since it was closed.
    struct Closed {
        QImage over;
        std::unique_ptr<ExposureCounter> exposures;
    };
    // Waits until `window` is on the screen, then closes it with `close`.
    Closed closeOverMainWindow(QWidget *window, const std::function<void()> &close) {
        Closed closed;
        if (!QTest::qWaitForWindowExposed(window, kScreenTimeout))
            return closed;
        const QImage over = rendering(window);
        if (!screenShows(over))
            return closed;
        closed.over = over;
        closed.exposures = std::make_unique<ExposureCounter>(mainWindow->windowHandle());
        close();
        return closed;
    }
    // Waits until the screen no longer shows the closed window and, on X11
    // (where uncovering exposes the window again), until the main window's
    // exposure that follows has been handled.
    bool uncovered(const Closed &closed) {
        if (closed.over.isNull())
            return false;
        if (!QTest::qWaitFor([&] { return !placeOf(screenshot(), closed.over); }, kScreenTimeout))
            return false;
        return onWayland() ||
               QTest::qWaitFor([&] { return closed.exposures->count > 0; }, kScreenTimeout);
    }

    // Opens the picture menu over the picture area, as a right click does.
    QMenu *openPictureMenu() {
        QMenu &menu = mainWindow->pictureMenu();
        menu.popup(mainWindow->mapToGlobal(QPoint(60, 40)));
        return &menu;
    }

    bool windowManagerActivates() const {
        return QGuiApplication::platformName() != QLatin1String("wayland") &&
               qEnvironmentVariableIsEmpty("QUIVENTA_NO_WINDOW_MANAGER");
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        qInfo("platform %s, scale %s", qPrintable(QGuiApplication::platformName()),
              qgetenv("QT_SCALE_FACTOR").constData());
    }
    // On X11 the window manager activates the window, and that Activate's
    // gradient would cover a picture drawn before it: wait for it there.
    // Wayland's headless compositor activates nothing, so exposure is all.
    // Without a window manager nothing activates it either.
    void init() {
        QVERIFY(openMainWindow(windowManagerActivates() ? WaitFor::Active : WaitFor::Exposed));
    }
    void cleanup() { QVERIFY(closeWindows()); }

    void imageIsDrawnOverTheGradientAndStaysUntilTheNextRepaint() {
        const QImage start = pictureArea();
        QVERIFY(showsGradientOnly(start));
        QVERIFY(screenShows(start));

        drawImage(QString::fromStdString(kWorkedExample.text));
        const QImage drawn = pictureArea();
        QVERIFY(showsImage(drawn));
        QVERIFY(screenShows(drawn));
        saveScreenshotOf(mainWindow, "main-window");

        // Clear Textbox empties the box and leaves the picture; Qt's own
        // repaints of the window and its buttons do not cover it.
        button("Command2")->click();
        QVERIFY(text1()->toPlainText().isEmpty());
        mainWindow->update();
        button("Command1")->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(pictureArea(), drawn);
        QVERIFY(screenShows(drawn));

        // The next repaint event (the window shown anew: Paint) covers it.
        mainWindow->hide();
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow, kScreenTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(showsGradientOnly(pictureArea()), kScreenTimeout);
        QVERIFY(screenShows(pictureArea()));
    }

    void droppedFileIsDrawn() {
        const QString file = viewertest::writeFile(folder.filePath("dropped.xbm"),
                                                   QByteArray::fromStdString(kWorkedExample.text));
        const auto data = viewertest::fileDrag(file);
        QVERIFY(viewertest::dragAndDrop(mainWindow, QPoint(300, 100), data.get()));
        QVERIFY(showsImage(pictureArea()));
        QVERIFY(screenShows(pictureArea()));
    }

    // The file dialog closes over the window: the picture of the file it
    // opened is drawn and stays, as that of a file named on the command
    // line does.
    void fileOpenedWithTheDialogIsDrawnAndStays() {
        if (onWayland())
            QSKIP("Qt 6.4's Wayland plugin crashes drawing a line edit's caret without a seat "
                  "(QWaylandInputDevice::textInput); the menu's case covers Wayland");
        const QString file = viewertest::writeFile(folder.filePath("opened.xbm"),
                                                   QByteArray::fromStdString(kWorkedExample.text));
        Closed closed;
        QVERIFY(viewertest::withModal<QFileDialog>(
            [&] { mainWindow->findChild<QAction *>("openAction")->trigger(); },
            [&](QFileDialog *dialog) {
                closed =
                    closeOverMainWindow(dialog, [&] { viewertest::typeFileName(dialog, file); });
            }));
        QVERIFY(uncovered(closed));
        QCOMPARE(text1()->toPlainText().left(9), QString("#define t"));
        QVERIFY(showsImage(pictureArea()));
        QVERIFY(screenShows(pictureArea()));
    }

    // Closing the picture menu, by Escape or by one of its actions, keeps
    // the picture; Fix Text shows the picture of the fixed text.
    void pictureMenuKeepsThePicture_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("escape") << QString();
        QTest::newRow("copy image") << QString("copyImageAction");
        QTest::newRow("fix text") << QString("fixTextAction");
    }
    void pictureMenuKeepsThePicture() {
        QFETCH(QString, choice);
        // Fix Text draws what it leads to: nothing is drawn before it.
        if (choice == "fixTextAction")
            text1()->setPlainText(QString::fromStdString(kWorkedExample.text));
        else
            drawImage(QString::fromStdString(kWorkedExample.text));
        QCOMPARE(showsImage(pictureArea()), choice != "fixTextAction");
        QMenu *menu = openPictureMenu();
        QVERIFY(uncovered(closeOverMainWindow(menu, [&] {
            if (choice.isEmpty()) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            auto *action = mainWindow->findChild<QAction *>(choice);
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        })));
        QCoreApplication::processEvents();
        QVERIFY2(showsImage(pictureArea()), qPrintable(choice));
        QVERIFY(screenShows(pictureArea()));
    }

    // The progress window of a long work, over the window while it runs,
    // keeps the picture once it closes.
    void progressWindowKeepsThePicture() {
        drawImage(QString::fromStdString(kWorkedExample.text));
        BackgroundWork &work = mainWindow->backgroundWork();
        std::atomic<bool> release{false};
        bool done = false;
        QVERIFY(work.start<int>(
            "Working...",
            [&](const quiventa::WorkProgress &progress) {
                while (!release.load()) {
                    progress.checkpoint(1, 2);
                    std::this_thread::yield();
                }
                return 1;
            },
            [&](int &&) { done = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(work.progressDialog() && work.progressDialog()->isVisible(),
                                 kScreenTimeout);
        const Closed closed = closeOverMainWindow(work.progressDialog(), [&] { release = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, kScreenTimeout);
        QVERIFY(uncovered(closed));
        QCoreApplication::processEvents();
        QVERIFY(showsImage(pictureArea()));
        QVERIFY(screenShows(pictureArea()));
    }

    void emptyTextGivesItsMessageOnScreen() {
        QCOMPARE(messageBoxOnScreen([&] { button("Command1")->click(); }),
                 QString("Please paste the XBM file into textbox!"));
    }

    void aboutWindowAndItsSystemInfoMessageShow() {
        QTemporaryDir emptyFolder;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyFolder.path().toLocal8Bit());
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        QVERIFY(pressAbout());
        const QImage about = rendering(this->about);
        // Its gradient shows at the top-left, as the main window's does.
        QCOMPARE(about.pixel(0, 0) | 0xFF000000u, kTopBand);
        QVERIFY(screenShows(about));
        saveScreenshotOf(this->about, "about-window");
        auto *sysInfo = this->about->findChild<QPushButton *>("cmdSysInfo");
        QVERIFY(sysInfo);
        QCOMPARE(messageBoxOnScreen([&] { sysInfo->click(); }),
                 QString("System Information Is Unavailable At This Time"));
        QVERIFY(this->about->isVisible());
    }

    void checkWindowShowsTheReport() {
        drawImage(QString::fromStdString(kWorkedExample.text));
        mainWindow->findChild<QAction *>("checkAction")->trigger();
        CheckWindow *check = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<CheckWindow *>(widget); window && window->isVisible())
                check = window;
        QVERIFY(check);
        QVERIFY(QTest::qWaitForWindowExposed(check, kScreenTimeout));
        QVERIFY(check->windowTitle().contains("Text1"));
        // Rendered again at each look: a compositor may still give the
        // window a size of its own after it was first shown.
        QVERIFY(QTest::qWaitFor([&] { return placeOf(screenshot(), rendering(check)).has_value(); },
                                kScreenTimeout));
        // The main window keeps its picture. On X11 the check window lies
        // beside it; a Wayland compositor places windows as it likes, so
        // there it may cover the picture.
        QVERIFY(showsImage(pictureArea()));
        if (!onWayland())
            QVERIFY(screenShows(pictureArea()));
    }
};

QTEST_MAIN(DesktopWindowsTest)
#include "desktop_windows_test.moc"
