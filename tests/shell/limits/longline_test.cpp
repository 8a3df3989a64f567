// One line of 50 MB pasted into the real main window's Text1 while it has
// the focus (a minified file is a normal thing to paste): the box lays out
// only a few pieces of it however the caret moves and blinks, the program
// stays able to answer "About" and "Draw Image", and the picture is right.
// The time to idle and to a click's answer are measured by the benchmark
// BM_PasteLongLine and bench/x11paste.sh.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/paste.h"
#include "tests/support/programwindows.h"

#include <QPushButton>
#include <QtTest>

using namespace quiventa::testing;

namespace {

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class LongLineTest : public QObject, ProgramWindows {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openMainWindow(WaitFor::Active)); }
    void cleanup() { QVERIFY(closeWindows()); }

    void aFiftyMegabyteLineIsLaidOutOnlyWhereShown() {
        // Width 8, then on line 4 every entry one byte 0x5a (whose bits
        // read the same both ways: .#.##.#. with '#' black).
        QString text = "#define w_width 8\n\n{\n";
        const QString entry = "0x5a, ";
        const qsizetype entries = 50'000'000 / entry.size();
        text.reserve(text.size() + entries * entry.size());
        for (qsizetype i = 0; i < entries; ++i)
            text += entry;
        text1()->setFocus();
        pasteInto(text1(), text);
        QCOMPARE(text1()->sharedText()->size(), std::size_t(text.size()) + 3);
        PaintCounter counter;
        text1()->installEventFilter(&counter);
        for (const auto key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp})
            QTest::keyClick(text1(), key,
                            key == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
        // The caret blinks on: every blink paints the box again.
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 4, 10000);
        QVERIFY2(text1()->laidOutBytes() < 64 * XbmTextLayout::kPieceBytes,
                 qPrintable(QString::number(text1()->laidOutBytes())));
        QVERIFY(pressAbout());
        mainWindow->activateWindow();
        button("Command1")->click();
        const QImage image = mainWindow->canvas().image();
        for (int x = 0; x < 8; ++x)
            QCOMPARE(qGray(image.pixel(x, 0)) < 128, bool((0x5A >> x) & 1));
    }
};

QTEST_MAIN(LongLineTest)
#include "longline_test.moc"
