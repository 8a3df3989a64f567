// The real main window at the limits: images that run past the last pen
// column or row, painted onto a canvas large enough to show where painting
// stopped, and the gradient on client areas beyond the 16-bit ranges, in
// twips and in pixels.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"

#include <QtTest>

#include <cmath>

using namespace quiventa::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000u;

// An XBM text of `entries` bytes 0xff, sixteen a line, with the given width.
QString allBlackImage(int width, int entries) {
    QString text = QStringLiteral("#define big_width %1\n#define big_height 1\n"
                                  "static unsigned char big_bits[] = {\n")
                       .arg(width);
    for (int i = 0; i < entries; ++i)
        text += i + 1 == entries ? "0xff };" : (i % 16 == 15 ? "0xff,\n" : "0xff, ");
    return text;
}

} // namespace

class WindowLimitsTest : public QObject, ProgramWindows {
    Q_OBJECT

    // Resizes the window and checks that the canvas follows.
    bool resizeTo(int width, int height) {
        mainWindow->resize(width, height);
        return mainWindow->canvas().image().size() == QSize(width, height);
    }

private slots:
    void init() { QVERIFY(openMainWindow()); }
    void cleanup() { QVERIFY(closeWindows()); }

    // Images that run past the last pen column or row, on a canvas larger
    // than the painting reaches: the painted area is all black, and the two
    // areas beside and below it keep the background.
    void imageStopsAtTheLimit_data() {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QRect>("painted");
        QTest::addColumn<QRect>("beside");
        QTest::addColumn<QRect>("below");
        // A width of 40000 is one row of 40000 pixels: the runs fill row 0
        // up to column 32763, the next digit would end past 32767, and
        // painting stops there, without wrapping to row 1.
        QTest::newRow("wide image stops at the last column")
            << QSize(32776, 4) << 40000 << 8200 << QRect(0, 0, 32764, 1)
            << QRect(32764, 0, 32776 - 32764, 1) << QRect(0, 1, 32776, 3);
        // Width 8 with one byte a row: rows 0 to 32767 are painted, and the
        // advance past row 32767 ends the painting; the rows below keep the
        // background.
        QTest::newRow("tall image stops after the last row")
            << QSize(16, 32770) << 8 << 32770 << QRect(0, 0, 8, 32768) << QRect(8, 0, 8, 32770)
            << QRect(0, 32768, 16, 2);
    }
    void imageStopsAtTheLimit() {
        QFETCH(QSize, canvas);
        QFETCH(int, width);
        QFETCH(int, entries);
        QFETCH(QRect, painted);
        QFETCH(QRect, beside);
        QFETCH(QRect, below);
        QVERIFY(resizeTo(canvas.width(), canvas.height()));
        const QImage before = mainWindow->canvas().image();
        drawImage(allBlackImage(width, entries));
        const QImage after = mainWindow->canvas().image();

        const QString notBlack = firstOther(after, painted, kBlack);
        QVERIFY2(notBlack.isEmpty(), qPrintable(notBlack));
        const QString besideChanged = firstChange(before, after, beside);
        QVERIFY2(besideChanged.isEmpty(), qPrintable(besideChanged));
        const QString belowChanged = firstChange(before, after, below);
        QVERIFY2(belowChanged.isEmpty(), qPrintable(belowChanged));
    }

    void gradientBeyondTheSixteenBitRange_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("inPixels");
        // Before the first "Draw Image" the window draws in twips: 3000 x
        // 2400 pixels are 45000 x 36000 units, past 32767 both ways, and the
        // band edges run up to 64 x 571 = 36544.
        QTest::newRow("large window in twips") << 3000 << 2400 << false;
        QTest::newRow("wider than 32767 pixels") << 40000 << 64 << true;
        QTest::newRow("taller than 32767 pixels") << 8 << 33000 << true;
    }

    // Every row painted one band colour across the whole width, the bands
    // in order from blue down, each where the rounded band height puts it.
    void gradientBeyondTheSixteenBitRange() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, inPixels);
        if (inPixels)
            drawImage("#define w_width 8\n\n\n0xff };"); // switches to pixels
        QCOMPARE(mainWindow->canvas().usesPixels(), inPixels);
        QVERIFY(resizeTo(width, height)); // Resize paints the gradient
        const QImage image = mainWindow->canvas().image();

        const double unitsPerPixel = inPixels ? 1.0 : Canvas::kTwipsPerPixel;
        const double band = std::nearbyint(height * unitsPerPixel / 63);
        const auto row = [&](double units) {
            return std::min(height, static_cast<int>(std::floor(units / unitsPerPixel + 0.5)));
        };
        int covered = 0;
        for (int k = 1; k <= 63; ++k) {
            const int top = row((k - 1) * band), bottom = row(k * band);
            if (top >= bottom)
                continue;
            const QString other =
                firstOther(image, QRect(0, top, width, bottom - top), qRgb(0, 0, 259 - 4 * k));
            QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("band %1: %2").arg(k).arg(other)));
            covered = bottom;
        }
        // The bands reach the bottom edge, or stop less than a band short.
        QVERIFY2(height - covered < band / unitsPerPixel + 1,
                 qPrintable(QStringLiteral("bands end at row %1 of %2").arg(covered).arg(height)));
    }
};

QTEST_MAIN(WindowLimitsTest)
#include "windowlimits_test.moc"
