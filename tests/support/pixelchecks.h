// Comparisons of window pictures that say where they differ: each returns
// an empty text when the picture is as expected, else the first pixel that
// is not, for the failure message.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace quiventa::testing {

// The colour of the top band of the windows' gradient, (0, 0, 255).
inline constexpr QRgb kTopBand = 0xFF0000FF;

// A pixel of a window's client area as the window system shows it, not as
// the window's framebuffer holds it (on a real X server).
QRgb pixelOnScreen(QWidget *window, QPoint point);

// A pixel as (r, g, b) for readable failure messages.
QString rgbText(QRgb pixel);

// Against a picture of '#' (black) and '.' (white) rows placed at (0, 0).
QString differenceFromPicture(const QImage &image, const std::vector<std::string> &rows);

// The first pixel of `rect` that is not `colour`.
QString firstOther(const QImage &image, const QRect &rect, QRgb colour);

// The first pixel of `rect` where `after` differs from `before`.
QString firstChange(const QImage &before, const QImage &after, const QRect &rect);

// The first pixel where `after` differs from `before`, over the whole
// pictures of any formats, or that their sizes differ.
QString firstDifference(const QImage &before, const QImage &after);

} // namespace quiventa::testing
