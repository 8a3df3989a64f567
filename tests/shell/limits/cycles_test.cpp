// A thousand alternating "Draw Image" clicks and About window openings and
// closings in one process: nothing may pile up. The widgets and native
// windows alive after 1000 cycles are those alive after 100, and so, in an
// ordinary build, is the resident memory within a small margin. Built with
// AddressSanitizer, LeakSanitizer checks at exit that nothing leaked.
#include "shell/canvas.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"
#include "tests/support/sampleimages.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using namespace quiventa::testing;

namespace {

// Resident memory in kilobytes.
qint64 residentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct Census {
    qsizetype widgets, topLevels, windows;
    qint64 residentKb;
};

Census takeCensus() {
    return {QApplication::allWidgets().size(), QApplication::topLevelWidgets().size(),
            QGuiApplication::allWindows().size(), residentKilobytes()};
}

// Freed memory sits in AddressSanitizer's quarantine for a while, so the
// resident size says nothing about leaks there; LeakSanitizer does.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeaningful = false;
#else
constexpr bool kMemoryIsMeaningful = true;
#endif

// Growth allowed between cycle 100 and cycle 1000: heap and cache noise.
// Keeping one About window's framebuffer alone would be 400 KB a cycle.
constexpr qint64 kResidentMarginKb = 4096;

} // namespace

class CyclesTest : public QObject, ProgramWindows {
    Q_OBJECT

    // One cycle: "Draw Image", then "About", then the About window closed,
    // by "OK" or by its close box in turn, and gone.
    bool cycle(int n) {
        button("Command1")->click();
        if (!pressAbout())
            return false;
        if (n % 2 == 0)
            about->findChild<QPushButton *>("cmdOK")->click();
        else
            about->close();
        return QTest::qWaitFor([&] { return about.isNull(); }, 5000);
    }

private slots:
    void init() {
        QVERIFY(openMainWindow());
        // With the line breaks of a file, which the text box turns into its own.
        text1()->setPlainText(QString::fromStdString(withLineBreaks(kWorkedExample.text, "\n")));
    }
    void cleanup() { QVERIFY(closeWindows()); }

    void thousandCyclesLeaveNothingBehind() {
        int n = 0;
        for (; n < 100; ++n)
            QVERIFY2(cycle(n), qPrintable(QStringLiteral("cycle %1").arg(n)));
        const Census early = takeCensus();
        for (; n < 1000; ++n)
            QVERIFY2(cycle(n), qPrintable(QStringLiteral("cycle %1").arg(n)));
        const Census late = takeCensus();

        QCOMPARE(late.widgets, early.widgets);
        QCOMPARE(late.topLevels, early.topLevels);
        QCOMPARE(late.windows, early.windows);
        // The last image is on the canvas: the clicks really painted.
        QCOMPARE(mainWindow->canvas().image().pixel(0, 0), qRgb(0, 0, 0));
        qInfo("resident after 100 cycles: %lld KB, after 1000: %lld KB", early.residentKb,
              late.residentKb);
        if (kMemoryIsMeaningful)
            QVERIFY2(late.residentKb - early.residentKb < kResidentMarginKb,
                     qPrintable(QStringLiteral("resident memory grew by %1 KB")
                                    .arg(late.residentKb - early.residentKb)));
    }
};

QTEST_MAIN(CyclesTest)
#include "cycles_test.moc"
