// Long work off the window's thread: the window keeps handling events
// while it runs, the busy pointer and the progress dialog show, Cancel and
// Escape give the window back as it was, the result is shown when the work
// is not cancelled, and a second request while one runs is refused.
#include "tests/support/viewerfiles.h"

#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"
#include "shell/backgroundwork.h"
#include "shell/checkwindow.h"
#include "shell/memoryreturn.h"
#include "tests/support/checkof.h"

#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

using namespace viewertest;

namespace {

// Large enough for BackgroundWork: about 8 MB, 1,024 pixels wide.
std::string largeXbm(int rows = 10'000) {
    std::string text = "#define big_width 1024\r\n#define big_height " + std::to_string(rows) +
                       "\r\nstatic char big_bits[] = {\r\n";
    std::string row;
    for (int i = 0; i < 128; ++i)
        row += i % 12 == 0 ? "\r\n   0x5a," : " 0x5a,";
    for (int r = 0; r < rows; ++r)
        text += row;
    text += " 0x00 };\r\n";
    return text;
}

// A work that runs until the test lets it go, or until it is stopped.
struct HeldWork {
    std::atomic<bool> release{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> rounds{0};
    int operator()(const quiventa::WorkProgress &progress) {
        try {
            while (!release.load()) {
                progress.checkpoint(std::min(++rounds, 900), 1000);
                std::this_thread::yield();
            }
        } catch (const quiventa::WorkCancelled &) {
            stopped = true;
            throw;
        }
        return 42;
    }
};

constexpr int kWorkTimeoutMs = 60'000;

} // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    // While the work runs the window's thread handles timers and repaints,
    // the busy pointer and then the progress dialog show; the result is
    // handed over once the work ends.
    void theWindowKeepsRunningAndTheResultArrives() {
        QWidget window;
        window.show();
        BackgroundWork work(&window);
        HeldWork held;
        int result = 0;
        QSignalSpy finished(&work, &BackgroundWork::finished);
        QVERIFY(work.start<int>(
            "Held", [&](const quiventa::WorkProgress &p) { return held(p); },
            [&](int &&value) { result = value; }));
        QVERIFY(work.waiting());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, kWorkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(work.progressDialog() && work.progressDialog()->isVisible(),
                                 kWorkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(work.progressDialog()->value() > 1, kWorkTimeoutMs);
        QVERIFY(work.waiting());
        QCOMPARE(result, 0);
        held.release = true;
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWorkTimeoutMs);
        QCOMPARE(result, 42);
        QVERIFY(!work.waiting());
        QVERIFY(!work.progressDialog()->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!held.stopped);
    }

    // Escape in the progress dialog, or its Cancel button, stops the work
    // in the core and gives the window back at once; nothing is handed
    // over. Until the work's thread has ended a new request is refused.
    void cancelStopsTheWorkAndNothingIsHandedOver() {
        for (const bool escape : {true, false}) {
            QWidget window;
            window.show();
            BackgroundWork work(&window);
            HeldWork held;
            bool handedOver = false;
            QSignalSpy cancelled(&work, &BackgroundWork::cancelled);
            QVERIFY(work.start<int>(
                "Held", [&](const quiventa::WorkProgress &p) { return held(p); },
                [&](int &&) { handedOver = true; }));
            QTRY_VERIFY_WITH_TIMEOUT(work.progressDialog()->isVisible(), kWorkTimeoutMs);
            // A second request while the first runs is refused.
            QVERIFY(!work.start<int>(
                "Second", [](const quiventa::WorkProgress &) { return 1; },
                [&](int &&) { handedOver = true; }));
            if (escape)
                QTest::keyClick(work.progressDialog(), Qt::Key_Escape);
            else
                QTest::mouseClick(work.progressDialog()->findChild<QPushButton *>(),
                                  Qt::LeftButton);
            QCOMPARE(cancelled.count(), 1);
            QVERIFY(!work.waiting());
            QVERIFY(!QGuiApplication::overrideCursor());
            QTRY_VERIFY_WITH_TIMEOUT(!work.running(), kWorkTimeoutMs);
            QVERIFY(held.stopped);
            QVERIFY(!handedOver);
            // Once it has ended, the next request runs.
            int result = 0;
            QVERIFY(work.start<int>(
                "Third", [](const quiventa::WorkProgress &) { return 7; },
                [&](int &&value) { result = value; }));
            QTRY_COMPARE_WITH_TIMEOUT(result, 7, kWorkTimeoutMs);
        }
    }

    // Check... of a large text runs off the window's thread and shows the
    // same report as the check itself gives; Text1 is not touched.
    void checkOfALargeTextShowsItsReport() {
        const auto window = shownWindow();
        const std::string text = largeXbm();
        text1(*window)->setXbmText(text);
        const std::string expected =
            quiventa::formatReportText(quiventa::testing::checkOf("Text1", text));
        action(*window, "checkAction")->trigger();
        QVERIFY(window->backgroundWork().waiting());
        QTRY_VERIFY_WITH_TIMEOUT(shownCheckWindow(), kWorkTimeoutMs);
        QCOMPARE(shownCheckWindow()->reportText(), QString::fromStdString(expected));
        QCOMPARE(text1(*window)->textWithCrLf(), text);
        shownCheckWindow()->close();
    }

    // A large text replaced, cleared, drawn or checked gives the memory it
    // leaves back once the event loop runs again, once for any number of
    // changes in between; edits of a small text never do (a return costs a
    // pass over the allocator's free lists).
    void largeTextsLetGoGiveTheirMemoryBack() {
        const auto window = shownWindow();
        MemoryReturn &memory = window->memoryReturn();
        memory.setQuietTime(0);
        XbmTextBox *box = text1(*window);
        const auto settled = [&] {
            QCoreApplication::processEvents();
            return memory.returns();
        };
        int returns = settled();
        box->setXbmText("#define a_width 8\r\n");
        box->insertPlainText("0x01, ");
        quiventa::testing::button(*window, "Command1")->click();
        QCOMPARE(settled(), returns);

        box->setXbmText(largeXbm());
        box->selectAll();
        box->insertPlainText(QString::fromStdString(largeXbm(9'000)));
        QCOMPARE(settled(), returns + 1);
        box->undo();
        QCOMPARE(box->textWithCrLf(), largeXbm());
        QCOMPARE(settled(), returns + 2);
        quiventa::testing::button(*window, "Command1")->click();
        QCOMPARE(settled(), returns + 3);
        quiventa::testing::button(*window, "Command2")->click(); // Clear Textbox
        QCOMPARE(settled(), returns + 4);
        box->setXbmText(largeXbm());
        returns = settled();
        action(*window, "checkAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(shownCheckWindow(), kWorkTimeoutMs);
        QTRY_COMPARE(memory.returns(), returns + 1);
        shownCheckWindow()->close();

        // With a quiet time, large changes one after the other share one
        // return, which comes once they stop.
        memory.setQuietTime(2000);
        returns = settled();
        for (int paste = 0; paste < 3; ++paste) {
            box->setXbmText(paste % 2 ? largeXbm() : largeXbm(9'000));
            QCOMPARE(settled(), returns);
        }
        QTRY_COMPARE_WITH_TIMEOUT(memory.returns(), returns + 1, 10'000);
        QCOMPARE(settled(), returns + 1);
    }

    // Opening a large file: cancelled, the window, Text1 and the picture
    // stay as they were; not cancelled, Text1 holds the file's text and
    // the picture is what "Draw Image" paints of it. A Check... asked for
    // while the file is opened is refused.
    void openingALargeFileCanBeCancelled() {
        const QString path = folder.filePath("large.xbm");
        const std::string text = largeXbm();
        writeFile(path, QByteArray::fromStdString(text));
        const Pasted small = pasteAndDraw(samples()[0].bytes);
        const auto window = shownWindow();
        quiventa::testing::pasteInto(text1(*window), QString::fromUtf8(samples()[0].bytes));
        quiventa::testing::button(*window, "Command1")->click();
        const QImage before = window->canvas().image();
        QCOMPARE(before, small.canvas);
        const quiventa::XbmDigits imageBefore = window->lastImage();

        BackgroundWork &work = window->backgroundWork();
        QVERIFY(window->openFile(path));
        QVERIFY(work.waiting());
        work.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!work.running(), kWorkTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(text1(*window)->textWithCrLf(), small.text);
        QCOMPARE(window->canvas().image(), before);
        QVERIFY(window->lastImage() == imageBefore);

        QSignalSpy finished(&work, &BackgroundWork::finished);
        QVERIFY(window->openFile(path));
        action(*window, "checkAction")->trigger(); // refused meanwhile
        QVERIFY(!window->openFile(path));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWorkTimeoutMs);
        QVERIFY(!shownCheckWindow());
        QCOMPARE(text1(*window)->textWithCrLf(), quiventa::textAsPasted(text));
        QVERIFY(window->lastImage() == quiventa::parseXbmText(window->lastText()));
        QCOMPARE(window->lastImage().width, 1024);
        QVERIFY(window->canvas().image() != before);
    }

    // A large file named on the command line is read while the window is
    // still being set up: the reading is under way before the window
    // shows, and what it read waits for the exposure, then goes into Text1
    // and is drawn as "Draw Image" draws it.
    void largeStartFileIsReadBeforeTheWindowShows() {
        const QString path = folder.filePath("start.xbm");
        const std::string text = largeXbm();
        writeFile(path, QByteArray::fromStdString(text));
        const auto drawn = shownWindow();
        text1(*drawn)->setXbmText(text);
        quiventa::testing::button(*drawn, "Command1")->click();

        frmMain window;
        QSignalSpy finished(&window.backgroundWork(), &BackgroundWork::finished);
        window.openStartFile(path);
        QVERIFY(window.backgroundWork().waiting());
        QVERIFY(finished.wait(kWorkTimeoutMs));
        QCoreApplication::processEvents();
        QVERIFY(text1(window)->isEmpty());
        QVERIFY(window.lastImage().digits.empty());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(text1(window)->textWithCrLf(), text);
        QTRY_VERIFY(!window.lastImage().digits.empty());
        QVERIFY(window.lastImage() == quiventa::parseXbmText(text));
        QCOMPARE(window.canvas().image(), drawn->canvas().image());
    }

    // Check... cancelled while it runs leaves no report and no check window.
    void checkCanBeCancelled() {
        const auto window = shownWindow();
        const std::string text = largeXbm();
        text1(*window)->setXbmText(text);
        action(*window, "checkAction")->trigger();
        BackgroundWork &work = window->backgroundWork();
        QVERIFY(work.waiting());
        work.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!work.running(), kWorkTimeoutMs);
        QCoreApplication::processEvents();
        QVERIFY(!shownCheckWindow());
        QCOMPARE(text1(*window)->textWithCrLf(), text);
    }

    // Fix Text of a large text runs off the window's thread: cancelled, the
    // text stays; not cancelled, Text1 holds the fixed text (one undo step)
    // and the picture is that of the fixed text. Edited meanwhile, the old
    // text's fix is not put in.
    void fixTextOfALargeTextCanBeCancelled() {
        const auto window = shownWindow();
        XbmTextBox *box = text1(*window);
        // Two lines of hot spot push the data down: the fix deletes them.
        std::string text = largeXbm();
        text.insert(text.find("static"), "#define big_x_hot 1\r\n#define big_y_hot 1\r\n");
        box->setXbmText(text);
        BackgroundWork &work = window->backgroundWork();
        QAction *fix = action(*window, "fixTextAction");
        fix->trigger();
        QVERIFY(work.waiting());
        work.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!work.running(), kWorkTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(box->textWithCrLf(), text);
        QVERIFY(window->lastImage().digits.empty());

        QSignalSpy finished(&work, &BackgroundWork::finished);
        fix->trigger();
        QVERIFY(work.waiting());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWorkTimeoutMs);
        const std::string fixed = box->textWithCrLf();
        QVERIFY(fixed != text);
        QVERIFY(fixed.find("_hot") == std::string::npos);
        QCOMPARE(window->lastImage().width, 1024);
        QVERIFY(window->lastImage() == quiventa::parseXbmText(fixed));
        box->undo();
        QCOMPARE(box->textWithCrLf(), text);

        fix->trigger();
        QTest::keyClicks(box, "x");
        const std::string edited = box->textWithCrLf();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWorkTimeoutMs);
        QCOMPARE(box->textWithCrLf(), edited);
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "backgroundwork_test.moc"
