// The real main window at the limits: images that run past the last pen
// column or row, painted onto a canvas large enough to show where painting
// stopped, and the gradient on client areas beyond the 16-bit ranges, in
// twips and in pixels.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/gui/guitestsupport.h"

#include <QPushButton>

#include <cmath>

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

// The first pixel of `rect` where `after` differs from `before`, or none.
QString firstChange(const QImage &before, const QImage &after, const QRect &rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (was[x] != is[x])
                return QStringLiteral("(%1, %2) changed from %3 to %4")
                    .arg(x)
                    .arg(y)
                    .arg(rgbText(was[x]), rgbText(is[x]));
    }
    return {};
}

// The first pixel of `rect` that is not `colour`, or none.
QString firstOther(const QImage &image, const QRect &rect, QRgb colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((row[x] | 0xFF000000u) != colour)
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(rgbText(row[x]), rgbText(colour));
    }
    return {};
}

} // namespace

class WindowLimitsTest : public QObject {
    Q_OBJECT

    frmMain *window = nullptr;

    void drawImage(const QString &text) {
        window->findChild<XbmTextBox *>("Text1")->setPlainText(text);
        window->findChild<QPushButton *>("Command1")->click();
    }

    // Resizes the window and checks that the canvas follows.
    bool resizeTo(int width, int height) {
        window->resize(width, height);
        return window->canvas().image().size() == QSize(width, height);
    }

private slots:
    void init() {
        window = new frmMain;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }

    // A width of 40000 is one row of 40000 pixels: the runs fill row 0 up
    // to column 32763, the next digit would end past 32767, and painting
    // stops there, without wrapping to row 1.
    void wideImageStopsAtTheLastColumn() {
        QVERIFY(resizeTo(32776, 4));
        const QImage before = window->canvas().image();
        drawImage(allBlackImage(40000, 8200));
        const QImage after = window->canvas().image();

        const QString painted = firstOther(after, QRect(0, 0, 32764, 1), kBlack);
        QVERIFY2(painted.isEmpty(), qPrintable(painted));
        const QString rest = firstChange(before, after, QRect(32764, 0, 32776 - 32764, 1));
        QVERIFY2(rest.isEmpty(), qPrintable(rest));
        const QString below = firstChange(before, after, QRect(0, 1, 32776, 3));
        QVERIFY2(below.isEmpty(), qPrintable(below));
    }

    // Width 8 with one byte a row: rows 0 to 32767 are painted, and the
    // advance past row 32767 ends the painting; the rows below keep the
    // background.
    void tallImageStopsAfterTheLastRow() {
        QVERIFY(resizeTo(16, 32770));
        const QImage before = window->canvas().image();
        drawImage(allBlackImage(8, 32770));
        const QImage after = window->canvas().image();

        const QString painted = firstOther(after, QRect(0, 0, 8, 32768), kBlack);
        QVERIFY2(painted.isEmpty(), qPrintable(painted));
        const QString beside = firstChange(before, after, QRect(8, 0, 8, 32770));
        QVERIFY2(beside.isEmpty(), qPrintable(beside));
        const QString below = firstChange(before, after, QRect(0, 32768, 16, 2));
        QVERIFY2(below.isEmpty(), qPrintable(below));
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
        QCOMPARE(window->canvas().usesPixels(), inPixels);
        QVERIFY(resizeTo(width, height)); // Resize paints the gradient
        const QImage image = window->canvas().image();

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
