/*
 * Checks the About window from outside, by pressing its way to it from the main window and then
 * reading widgets, pixels and focus. A test starts with a fresh main window from init, opens the
 * About window through pressAbout, and leaves both to cleanup. What is drawn is judged on two
 * images: the window's canvas, which holds the gradient alone, and a grab of the window, which
 * also has the child controls. Red painted on a canvas serves as a marker that a repaint would
 * wipe out. Activation, focus and deletion arrive through the event loop, so the tests poll for
 * them with the QTRY macros.
 */
#include "shell/canvas.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/programwindow.h"
#include "tests/support/messageboxes.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"
#include "tests/support/twips.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiventa::testing;

namespace {

// Compared character for character with the label, so the space at the end counts too.
const QString kDescription =
    "This program displays XBM image files based on the xbm file you paste into the "
    "textbox. You can use this program to see if a XBM image will print properly in "
    "Brellor. ";

// Band colours of the gradient, one per run of equal rows, top to bottom.
struct Band {
    // The blue channel alone is enough: bandsOf turns away rows with any red or green in them.
    int blue;
    int top;
    // Starts at 0 when bandsOf adds the band and is counted up by that same row, so a finished
    // band has at least 1.
    int rows;
};

// Cuts the image into runs of rows with the same blue, from top to bottom. A row of mixed colours,
// or one that is not pure blue, gives an empty list and a warning that names the row, so a caller
// that checks the number of bands first fails there and has the reason in the log.
QList<Band> bandsOf(const QImage &image) {
    QList<Band> bands;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb left = image.pixel(0, y);
        for (int x = 1; x < image.width(); ++x)
            if (image.pixel(x, y) != left) {
                qWarning("row %d is not one colour: %s at x = 0, %s at x = %d", y,
                         qPrintable(rgbText(left)), qPrintable(rgbText(image.pixel(x, y))), x);
                return {};
            }
        if (qRed(left) != 0 || qGreen(left) != 0) {
            qWarning("row %d is %s", y, qPrintable(rgbText(left)));
            return {};
        }
        // Only the band before is looked at, so a blue that came back further down would open a
        // second band rather than lengthen the first.
        if (bands.isEmpty() || bands.last().blue != qBlue(left))
            bands.append({qBlue(left), y, 0});
        ++bands.last().rows;
    }
    return bands;
}

} // namespace

// QObject has to stay the first base, as moc demands. ProgramWindows supplies the two windows and
// the steps that open and close them. Qt Test runs the private slots in the order they are
// declared, which the last test depends on.
class FrmAboutTest : public QObject, ProgramWindows {
    Q_OBJECT

    template <class T> T *control(const char *name) {
        // Searches the whole tree below the About window by object name and type. The result is
        // null when the window is not open, the name is unknown or the widget is not a T; the
        // warning then tells which name was asked for.
        T *found = about ? about->findChild<T *>(name) : nullptr;
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    // The rectangle reaches far past the client area on all sides, so the whole canvas turns red.
    // The gradient has no red in it, so one pixel is enough to tell whether a repaint came
    // afterwards.
    static void paintRed(Canvas &canvas) {
        canvas.fillRect(-100, -100, 100000, 100000, {255, 0, 0});
    }

private slots:
    // Runs before each test and before each data row, so rows do not share a window. When it
    // fails, Qt Test skips the test body.
    void init() { QVERIFY(openMainWindow()); }
    void cleanup() { QVERIFY(closeWindows()); }

    void secondPressRaisesTheOpenWindow() {
        QVERIFY(pressAbout());
        // A QPointer turns null when its window is deleted, so a window that was discarded and
        // built again would not pass for the first one.
        QPointer<frmAbout> first = about;
        // A changed text shows whether the load handler runs again.
        control<QLabel>("lblTitle")->setText("marker");
        // The main window has to be active first; otherwise the About window would be active
        // already and the second press would prove nothing.
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);

        QVERIFY(pressAbout());
        QCOMPARE(about, first);
        QCOMPARE(openAboutWindows().size(), 1);
        QTRY_COMPARE(QApplication::activeWindow(), about.data());
        QCOMPARE(control<QLabel>("lblTitle")->text(), QString("marker"));
        QCOMPARE(about->windowTitle(), QString("About Quiventa"));
    }

    void windowIsAFixedModelessDialogAtItsPlace() {
        QVERIFY(pressAbout());
        QCOMPARE(about->windowTitle(), QString("About Quiventa"));
        QCOMPARE(about->geometry(), QRect(156, 129, 436, 237));
        // Equal minimum and maximum sizes are what keeps the user from resizing it.
        QCOMPARE(about->minimumSize(), QSize(436, 237));
        QCOMPARE(about->maximumSize(), QSize(436, 237));
        QCOMPARE(about->windowType(), Qt::Dialog);
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Without a parent it is a primary window of its own to Qt. Together with the
        // quit-on-close attribute below, this makes it count when Qt decides whether the last
        // window has closed, which programEndsWithTheLastOfBothWindows relies on.
        QVERIFY(!about->parentWidget());
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowModality(), Qt::NonModal);
        QVERIFY(about->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(programwindow::isProgramWindow(about));
        // Both sides are brought to one format because images of different formats compare as
        // unequal even when they look the same.
        QCOMPARE(
            about->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
            QImage(":/icons/quiventa.xpm").convertToFormat(QImage::Format_ARGB32));
        // The main window stays usable beside it.
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
        QVERIFY(about->isVisible());
    }

    // One row for each label. The description starts at 2730 / 15 = 182 pixels and is 436 - 3 -
    // 182 = 251 wide, so its last column is 432 and columns 433 to 435 stay free.
    void labelsFollowTheDesign_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QColor>("colour");
        const QColor white(255, 255, 255);
        // Taken from the running palette, not written as a number, so the row holds under whatever
        // style the tests run with.
        const QColor highlighted = QApplication::palette().color(QPalette::HighlightedText);
        QTest::newRow("title") << "lblTitle"
                               << "Quiventa" << fromTwips(2730, 240, 3885, 480) << white;
        QTest::newRow("version") << "lblVersion"
                                 << "Version 1.0.0" << fromTwips(2730, 780, 3885, 225)
                                 << highlighted;
        // The design's column at (2730, 1125) twips, 1170 high, narrowed so
        // that its wrapped text keeps 3 pixels from the client area's right
        // edge (436 pixels wide).
        QTest::newRow("description") << "lblDescription" << kDescription
                                     << QRect(fromTwips(2730, 1125, 0, 1170).topLeft(),
                                              QSize(436 - 3 - 182, 1170 / kTwipsPerPixel))
                                     << white;
        // The null text is a mark: labelsFollowTheDesign then looks for a year and the author
        // instead of comparing the whole notice.
        QTest::newRow("disclaimer")
            << "lblDisclaimer" << QString() << fromTwips(1935, 2625, 3870, 825) << white;
    }
    void labelsFollowTheDesign() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, place);
        QFETCH(QColor, colour);
        QVERIFY(pressAbout());
        auto *label = control<QLabel>(qPrintable(name));
        QVERIFY(label);
        // Tests for null, not for empty: a row with "" would still be compared word for word.
        if (!text.isNull())
            QCOMPARE(label->text(), text);
        else // The authorship notice: the year and the author.
            QVERIFY2(label->text().contains(QRegularExpression("\\b20\\d\\d\\b")) &&
                         label->text().contains("Quiventa developers"),
                     qPrintable(label->text()));
        QCOMPARE(label->geometry(), place);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(label->wordWrap());
        QVERIFY(!label->autoFillBackground());

        // Transparent: most of the label shows the gradient beneath it.
        const QImage shown = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage background = about->canvas().image();
        // The buttons start at 4920 / 15 = 328, so only columns 0 to 327 are judged. The
        // disclaimer spans columns 129 to 386 and is cut to 129 to 327: 199 columns by 55 rows,
        // 10945 pixels.
        const QRect visible = place & QRect(0, 0, 328, 237); // the buttons cover the rest
        int same = 0;
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            for (int x = visible.left(); x <= visible.right(); ++x)
                same += shown.pixel(x, y) == background.pixel(x, y);
        // The text itself differs from the gradient, so a plain majority is asked for. A label
        // with a filled background would match almost nowhere.
        QVERIFY2(same * 2 > visible.width() * visible.height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels show the gradient")
                                .arg(same)
                                .arg(visible.width() * visible.height())));
    }

    void lineCrossesFromTheLeftEdge() {
        QVERIFY(pressAbout());
        auto *line = control<QWidget>("Line1");
        QVERIFY(line);
        // From (-1440, 2400) to (6510, 2400) in twips, one pixel thick.
        QCOMPARE(line->geometry(), fromTwips(-1440, 2400, 6510 + 1440, kTwipsPerPixel));
        const QImage shown = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage background = about->canvas().image();
        for (int x = 0; x < 436; ++x) {
            // The line starts at -1440 / 15 = -96 and is 7950 / 15 = 530 pixels long, so it ends
            // before column 434. Columns 0 to 433 are grey, and 434 and 435 still show the
            // gradient.
            const QRgb want = x < 434 ? qRgb(128, 128, 128) : background.pixel(x, 160);
            QVERIFY2(
                shown.pixel(x, 160) == want,
                qPrintable(
                    QStringLiteral("(%1, 160) is %2").arg(x).arg(rgbText(shown.pixel(x, 160)))));
        }
        // The rows just above and below must be untouched gradient, which shows that the line is
        // drawn one pixel thick.
        for (int y : {159, 161})
            QCOMPARE(rgbText(shown.pixel(50, y)), rgbText(background.pixel(50, y)));
    }

    void pictureAndButtonsLieOnTop() {
        QVERIFY(pressAbout());
        const QImage picture(":/images/picture.jpg");
        QCOMPARE(picture.size(), QSize(150, 102));
        QVERIFY(!picture.allGray());
        auto *picIcon = control<QLabel>("picIcon");
        QCOMPARE(picIcon->pixmap().size(), QSize(150, 102));
        QCOMPARE(picIcon->frameWidth(), 2);
        // The picture's 150 by 102 plus a frame of 2 on both sides gives 154 by 106.
        QCOMPARE(picIcon->geometry(), QRect(16, 16, 154, 106));

        auto *ok = control<QPushButton>("cmdOK");
        auto *sysInfo = control<QPushButton>("cmdSysInfo");
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->geometry(), fromTwips(4920, 2625, 1260, 345));
        QVERIFY(ok->isDefault());
        QCOMPARE(sysInfo->text(), QString("&System Info..."));
        // It keeps its place and grows to the right by what its caption
        // needs (tests/shell/desktop/textfit_test checks the room).
        QCOMPARE(sysInfo->pos(), fromTwips(4920, 3075, 1245, 345).topLeft());
        QCOMPARE(sysInfo->height(), 23);
        // The design's 1245 twips are 83 pixels, the least allowed. The right edge may reach
        // column 432 at most, so from column 328 the button can be 83 to 105 pixels wide.
        QVERIFY2(sysInfo->width() >= 83 && sysInfo->geometry().right() < 436 - 3,
                 qPrintable(QString::number(sysInfo->width())));
        // QPushButton takes this shortcut from the ampersand in its caption, so a changed caption
        // changes the key as well.
        QCOMPARE(sysInfo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));

        // Children paint in the order of this list: later ones on top.
        const QObjectList order = about->children();
        for (const char *below :
             {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "Line1"})
            for (const char *above : {"picIcon", "cmdOK", "cmdSysInfo"})
                QVERIFY2(order.indexOf(control<QWidget>(below)) <
                             order.indexOf(control<QWidget>(above)),
                         qPrintable(QStringLiteral("%1 over %2").arg(below, above)));
    }

    // What a user sees of the controls that take the focus: the picture and
    // both buttons wholly inside the client area, apart from each other and
    // on top of what lies beneath them, OK above System Info in one column.
    void pictureAndButtonsLieInsideAndApart() {
        QVERIFY(pressAbout());
        const QList<QWidget *> controls = {control<QWidget>("picIcon"), control<QWidget>("cmdOK"),
                                           control<QWidget>("cmdSysInfo")};
        for (QWidget *shown : controls) {
            QVERIFY2(about->rect().contains(shown->geometry()), qPrintable(shown->objectName()));
            // childAt gives the topmost child at a point, so a control covered at its centre would
            // yield the widget above it.
            QVERIFY2(about->childAt(shown->geometry().center()) == shown,
                     qPrintable(shown->objectName()));
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(
                    !controls[i]->geometry().intersects(controls[j]->geometry()),
                    qPrintable(controls[i]->objectName() + " covers " + controls[j]->objectName()));
        QCOMPARE(controls[1]->x(), controls[2]->x());
        QVERIFY(controls[1]->geometry().bottom() < controls[2]->y());
        QVERIFY(controls[0]->geometry().right() < controls[1]->x());
    }

    void focusStartsOnOkAndTabFollowsTheOrder() {
        QVERIFY(pressAbout());
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>("cmdOK"));
        for (const char *next : {"picIcon", "cmdSysInfo", "cmdOK"}) {
            // The key goes to whichever widget has the focus at that moment, so the loop walks the
            // real chain. Its third step, back to cmdOK, shows that the chain is closed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
    }

    void keysCloseTheWindow_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        for (const char *name : {"cmdOK", "picIcon", "cmdSysInfo"})
            QTest::addRow("Escape on %s", name) << name << int(Qt::Key_Escape);
        // cmdSysInfo is left out here because Enter on it presses that button;
        // enterOnSystemInfoChoosesIt covers that case.
        for (const char *name : {"cmdOK", "picIcon"}) {
            QTest::addRow("Return on %s", name) << name << int(Qt::Key_Return);
            QTest::addRow("keypad Enter on %s", name) << name << int(Qt::Key_Enter);
        }
    }
    void keysCloseTheWindow() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QVERIFY(pressAbout());
        auto *target = control<QWidget>(qPrintable(focus));
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        // The pointer turning null proves that the window was deleted and not just hidden.
        QTRY_VERIFY(about.isNull());
        QVERIFY(openAboutWindows().isEmpty());
    }

    // Enter on "System Info" and Alt+S choose that button, not OK: the lookup
    // runs (with no tool on the PATH it says so) and the window stays open.
    void enterOnSystemInfoChoosesIt_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return on cmdSysInfo") << "cmdSysInfo" << int(Qt::Key_Return) << 0;
        QTest::newRow("Alt+S on cmdOK") << "cmdOK" << int(Qt::Key_S) << int(Qt::AltModifier);
    }
    void enterOnSystemInfoChoosesIt() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTemporaryDir emptyFolder;
        // PATH belongs to the whole process. The guard below puts it back even when a failed check
        // returns early, so later tests do not run with the empty folder.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyFolder.path().toLocal8Bit());
        auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        QVERIFY(pressAbout());
        // In the Alt+S row the focus is on OK, so it is the shortcut and not the focus that picks
        // the button.
        auto *target = control<QWidget>(qPrintable(focus));
        target->setFocus();
        // A mnemonic clicks its button a moment later: wait for one box.
        const QList<SeenBox> boxes = boxesShownBy(
            [&] { QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); }, 1);
        // Also protects the access to boxes[0] below, since a failed comparison leaves the test.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("System Information Is Unavailable At This Time"));
        QVERIFY(!about.isNull());
        QVERIFY(about->isVisible());
    }

    void okAndTheCloseBoxDiscardTheWindow_data() {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    void okAndTheCloseBoxDiscardTheWindow() {
        QFETCH(bool, byCloseBox);
        QVERIFY(pressAbout());
        // The changed title and the moved focus are traces that a window merely hidden would keep.
        // After the reopening both must be back at their starting values.
        control<QLabel>("lblTitle")->setText("marker");
        control<QWidget>("cmdSysInfo")->setFocus();
        if (byCloseBox)
            about->close();
        else
            QTest::mouseClick(control<QPushButton>("cmdOK"), Qt::LeftButton);
        QTRY_VERIFY(about.isNull());

        // The next opening creates and loads it afresh.
        QVERIFY(pressAbout());
        QCOMPARE(control<QLabel>("lblTitle")->text(), QString("Quiventa"));
        QCOMPARE(control<QLabel>("lblVersion")->text(), QString("Version 1.0.0"));
        QCOMPARE(about->windowTitle(), QString("About Quiventa"));
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>("cmdOK"));
    }

    void showingPaintsTheGradientInItsScale() {
        QVERIFY(pressAbout());
        QTRY_COMPARE(about->canvas().image().pixel(0, 0), qRgb(0, 0, 255));
        const QList<Band> bands = bandsOf(about->canvas().image());
        // Comes before the loop so that the empty list bandsOf returns on a bad row fails here and
        // does not slip through as a loop with no rounds.
        QCOMPARE(bands.size(), 63);
        for (int k = 0; k < bands.size(); ++k) {
            const Band &band = bands[k];
            // The first band has 255, the second 251 and the last, with k = 62, 255 - 248 = 7.
            QCOMPARE(band.blue, 255 - 4 * k);
            // 39 units of 1.448818 twips: about 3.77 pixels a band.
            QVERIFY2(band.rows == 3 || band.rows == 4,
                     qPrintable(QStringLiteral("band %1 has %2 rows").arg(k + 1).arg(band.rows)));
        }
        // The first boundary lies at about 3.77 pixels, so row 4 is the first of the second band.
        // The 62nd lies at about 233.6, which gives 234 below and leaves 237 - 234 = 3 rows.
        QCOMPARE(bands[1].top, 4);
        // The last band is cut at the bottom edge.
        QCOMPARE(bands.last().top, 234);
        QCOMPARE(bands.last().rows, 3);
    }

    // Only the window system's exposure repaints it: loading, activation and
    // focus changes leave whatever the client area shows.
    void onlyExposureRepaints() {
        QVERIFY(pressAbout());
        paintRed(about->canvas());
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
        about->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), about.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Compared at once, without polling: the red must still be there after the two activations
        // and the Tab.
        QCOMPARE(about->canvas().image().pixel(200, 100), qRgb(255, 0, 0));

        // Hiding and showing makes the window system expose the window again, the one event here
        // that may bring the gradient back.
        about->hide();
        about->show();
        // Row 100 divided by about 3.77 rows a band falls in band k = 26, whose blue is 255 - 104
        // = 151.
        QTRY_COMPARE(about->canvas().image().pixel(200, 100), qRgb(0, 0, 255 - 4 * 26));
    }

    // The About window is one of the program's forms: coming back from it
    // is the main window's Activate, which repaints the main window.
    void comingBackToTheMainWindowActivatesIt() {
        QVERIFY(pressAbout());
        QTRY_COMPARE(QApplication::activeWindow(), about.data());
        // Red stays on the main window's canvas until its Activate repaints it, so blue at the
        // corner shows that the handler ran.
        paintRed(mainWindow->canvas());
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
        QTRY_COMPARE(rgbText(mainWindow->canvas().image().pixel(0, 0)), rgbText(qRgb(0, 0, 255)));
    }

    // Kept last: it runs the event loop until the program would end.
    void programEndsWithTheLastOfBothWindows() {
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QVERIFY(pressAbout());
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Both start with values that fail the checks below, so a timer that never fired cannot
        // pass as success.
        bool aboutOpenAfterMainClosed = false;
        int spiedAfterMainClosed = -1;
        // The timers fire only once exec runs. The main window closes first; 50 ms later the state
        // is noted, and then the About window is closed, which should end the loop. The notes are
        // checked after exec because a failing QVERIFY inside a lambda would leave only the
        // lambda.
        QTimer::singleShot(0, [&] {
            mainWindow->close();
            QTimer::singleShot(50, [&] {
                aboutOpenAfterMainClosed = about && about->isVisible();
                spiedAfterMainClosed = lastClosed.count();
                if (about)
                    about->close();
            });
        });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // Ends the loop with 1 after five seconds if the program does not quit by itself, so the
        // result check fails instead of the test hanging.
        connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
        giveUp.start(5000);
        const int result = QApplication::exec();
        QVERIFY(aboutOpenAfterMainClosed);
        // Closing the main window alone must not count as the last close while the About window is
        // visible.
        QCOMPARE(spiedAfterMainClosed, 0);
        QCOMPARE(lastClosed.count(), 1);
        QCOMPARE(result, 0);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FrmAboutTest)
#include "frmabout_test.moc"
