#include "shell/canvas.h"

#include <QWidget>
#include <QtTest>

#include <random>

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
};

QTEST_MAIN(CanvasTest)
#include "canvas_test.moc"
