#include "core/xbm/bitmappainter.h"
#include "shell/canvas.h"
#include "tests/support/pixelchecks.h"

#include <QWidget>
#include <QtTest>

#include <random>
#include <string>

namespace {

// Hands every call to a canvas but does not say what the canvas shows, so
// the painter draws every line of the image.
class FullPainting : public quiventa::DrawingSurface {
public:
    explicit FullPainting(Canvas &canvas) : canvas_(canvas) {}
    void setDrawMode(quiventa::DrawMode mode) override { canvas_.setDrawMode(mode); }
    void drawLine(int x1, int y, int x2) override { canvas_.drawLine(x1, y, x2); }
    double clientWidth() const override { return canvas_.clientWidth(); }
    double clientHeight() const override { return canvas_.clientHeight(); }
    void fillRect(int left, int top, int right, int bottom, quiventa::Rgb colour) override {
        canvas_.fillRect(left, top, right, bottom, colour);
    }

private:
    Canvas &canvas_;
};

} // namespace

// Lines of random places and lengths, in both modes and in pixel and
// scaled units, on a canvas and on a plain picture painted pixel by pixel:
// short runs are written without a loop, and everything is clipped.
class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    void linesPaintWhatAPixelLoopPaints_data() {
        QTest::addColumn<double>("twipsPerUnit");
        QTest::newRow("pixels") << 15.0;
        QTest::newRow("twips") << 1.0;
        QTest::newRow("custom scale") << 22.5;
    }

    void linesPaintWhatAPixelLoopPaints() {
        QFETCH(double, twipsPerUnit);
        QWidget host;
        host.resize(37, 11);
        Canvas canvas(&host);
        if (twipsPerUnit == 15.0)
            canvas.usePixels();
        else
            canvas.useCustomScale(twipsPerUnit, twipsPerUnit);
        const double pixelsPerUnit = twipsPerUnit / Canvas::kTwipsPerPixel;
        const auto toPixel = [&](int units) {
            return static_cast<int>(std::floor(units * pixelsPerUnit + 0.5));
        };

        QImage want = canvas.image();
        std::mt19937 random(20240611);
        const int unitsAcross = static_cast<int>(37 / pixelsPerUnit);
        const int unitsDown = static_cast<int>(11 / pixelsPerUnit);
        for (int i = 0; i < 3000; ++i) {
            const bool black = random() % 2;
            const int x1 = static_cast<int>(random() % (unitsAcross + 20)) - 10;
            const int x2 = x1 + 1 + static_cast<int>(random() % (i % 3 ? 5 : 40));
            const int y = static_cast<int>(random() % (unitsDown + 6)) - 3;
            canvas.setDrawMode(black ? quiventa::DrawMode::Black : quiventa::DrawMode::White);
            canvas.drawLine(x1, y, x2);
            const int row = toPixel(y);
            for (int x = std::max(toPixel(x1), 0); x < std::min(toPixel(x2), 37); ++x)
                if (row >= 0 && row < 11)
                    want.setPixel(x, row, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
        QCOMPARE(canvas.image(), want);
    }

    // The canvas lets the painter leave out what falls outside it; the
    // window must then show exactly what a full painting shows, the pen
    // must end where it would, and the draw mode left set must be the same
    // (seen through one more line drawn in it). Each painting goes over the
    // last, and the windows are resized between some of them.
    void partialPaintingShowsWhatAFullPaintingShows_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("1 x 1") << QSize(1, 1) << QSize(1, 1);
        QTest::newRow("main window") << QSize(455, 385) << QSize(455, 385);
        QTest::newRow("large") << QSize(2100, 1300) << QSize(2100, 1300);
        QTest::newRow("resized") << QSize(455, 385) << QSize(1000, 90);
    }

    void partialPaintingShowsWhatAFullPaintingShows() {
        QFETCH(QSize, size);
        QFETCH(QSize, resizedTo);
        QWidget fullHost, partHost;
        Canvas full(&fullHost), part(&partHost);
        for (QWidget *host : {&fullHost, &partHost}) {
            host->resize(size);
            host->show();
        }
        FullPainting everything(full);
        std::mt19937 random(20261222);
        for (int round = 0; round < 24; ++round) {
            if (round == 12)
                for (QWidget *host : {&fullHost, &partHost})
                    host->resize(resizedTo);
            for (Canvas *canvas : {&full, &part}) {
                canvas->usePixels();
                if (round % 6 == 0)
                    canvas->fillRect(0, 0, 40000, 40000, {0, 0, 200});
            }
            const std::int32_t widths[] = {0, static_cast<std::int32_t>(1 + 2 * (random() % 20)),
                                           static_cast<std::int32_t>(400 + random() % 3000),
                                           32761 + static_cast<std::int32_t>(random() % 40)};
            const std::int32_t width = widths[round % 4];
            const std::int64_t rowDigits = std::max<std::int64_t>(1, 2 * ((width + 7) / 8));
            const std::int64_t rows = 1 + random() % (round % 3 == 0 ? 40 : 2000);
            std::string digits(static_cast<std::size_t>(std::min<std::int64_t>(
                                   rowDigits * rows - random() % rowDigits, 300000)),
                               '0');
            for (char &c : digits)
                c = "0123456789ABCDEF"[random() % 16];
            const quiventa::XbmDigits image{width, digits};

            std::int16_t fullX = 0, fullY = 0, partX = 0, partY = 0;
            quiventa::drawDigits(image, static_cast<quiventa::DrawingSurface &>(everything), fullX,
                                 fullY);
            quiventa::drawDigits(image, part, partX, partY);
            const QString where = QStringLiteral("round %1, width %2, %3 digits")
                                      .arg(round)
                                      .arg(width)
                                      .arg(digits.size());
            // From the full painting to the one that left out what is not shown.
            const QString difference =
                quiventa::testing::firstDifference(full.image(), part.image());
            QVERIFY2(difference.isEmpty(), qPrintable(where + ": " + difference));
            QCOMPARE(partX, fullX);
            QCOMPARE(partY, fullY);
            full.drawLine(0, 0, 1);
            part.drawLine(0, 0, 1);
            QCOMPARE(part.image().pixel(0, 0), full.image().pixel(0, 0));
        }
    }
};

QTEST_MAIN(CanvasTest)
#include "canvas_test.moc"
