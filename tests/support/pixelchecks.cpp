/*
 * Scans pictures row by row from the top and left to right, and stops at the first pixel that
 * fails. The scans of a rectangle read scan lines directly as QRgb, so they need images of 32 bits
 * a pixel and a rectangle that lies inside them. firstDifference() sees to both before it hands
 * over to firstChange().
 */
#include "pixelchecks.h"

#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace quiventa::testing {

QRgb pixelOnScreen(QWidget *window, QPoint point) {
    return window->screen()
        ->grabWindow(window->winId(), point.x(), point.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

QString rgbText(QRgb pixel) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// The rows set the area compared: pixels of the image beyond them are not looked at, and any
// character but '#' stands for white.
QString differenceFromPicture(const QImage &image, const std::vector<std::string> &rows) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        const std::string &row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            const QRgb want =
                row[static_cast<std::size_t>(x)] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            // Forces the alpha to 255, as qRgb() has it, so that only the colour counts:
            // 0x00FFFFFF becomes 0xFFFFFFFF and equals white.
            const QRgb got = image.pixel(x, y) | 0xFF000000u;
            if (got != want)
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(rgbText(got), rgbText(want));
        }
    }
    return {};
}

// `colour` must be opaque, as kTopBand is, because the pixels are made opaque before they are
// compared with it.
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

QString firstChange(const QImage &before, const QImage &after, const QRect &rect) {
    // QRect's bottom() and right() are the last row and column inside it, hence <=: top 2 and
    // height 3 give rows 2 to 4.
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

QString firstDifference(const QImage &before, const QImage &after) {
    // Equal sizes are needed first, since before.rect() is then used to read both images.
    if (before.size() != after.size())
        return QStringLiteral("the size changed from %1 x %2 to %3 x %4")
            .arg(before.width())
            .arg(before.height())
            .arg(after.width())
            .arg(after.height());
    return firstChange(before.convertToFormat(QImage::Format_ARGB32),
                       after.convertToFormat(QImage::Format_ARGB32), before.rect());
}

} // namespace quiventa::testing
