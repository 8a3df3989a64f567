/*
 * Shows one layer of a checked text as a zoomable, scrollable picture, worked out afresh from the
 * text's pixels at each repaint. The picture size and the scale determine the scroll bar ranges,
 * and the scroll bars' values are the only record of which part is in view. Painting and hover
 * lookups both start from that offset and divide by the scale to reach an image pixel. Whatever
 * changes the size, the scale or the viewport must therefore renew the ranges before it sets an
 * offset. Ctrl+wheel only emits a request; the receiver picks the new scale and sets it here.
 */
#include "checkpicturepane.h"

#include "core/check/checkedtext.h"
#include "core/check/picturediff.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Limits fitScale() and setScaleAt() alike, so a fitted scale is not cut down when it is applied.
constexpr double kMostScale = 16.0;

QRgb opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

} // namespace

QColor CheckPicturePane::backgroundColour() { return QColor(0xC8, 0xD4, 0xDC); }

CheckPicturePane::CheckPicturePane(Layer layer, QWidget *parent)
    : QAbstractScrollArea(parent), layer_(layer) {
    // Without tracking, move events arrive only while a button is held, and hovering would report
    // nothing.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a repaint, so visibleImage() has to give every pixel
    // a colour, background included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(80, 80);
}

// The pointer is read again at each repaint and colour lookup, so the object must live until
// another call replaces it. The scale stays as it was.
void CheckPicturePane::setChecked(const quiventa::CheckedText *checked) {
    checked_ = checked;
    // The default size is invalid, which marks that there is no text. A 0 x 0 picture would be
    // valid and still get a description, though isEmpty() holds for both.
    imageSize_ = QSize();
    if (checked_) {
        const quiventa::DifferenceSize size =
            quiventa::differenceSize(checked_->printed, checked_->report.standard);
        imageSize_ = QSize(size.width, size.height);
    }
    //: The size of a picture of the Check window: width x height
    setAccessibleDescription(
        imageSize_.isValid() ? tr("%1 x %2 pixels").arg(imageSize_.width()).arg(imageSize_.height())
                             : QString());
    updateScrollBars();
    viewport()->update();
}

// Enlargements are rounded down to whole numbers so that all image pixels appear equally large:
// 100 x 50 pixels in a 350 x 400 view give min(3.5, 8) = 3.5, hence 3. A 700 x 700 picture in a
// 350 x 350 view gives 0.5, which is kept.
double CheckPicturePane::fitScale() const {
    if (imageSize_.isEmpty())
        return 1.0;
    const QSize room = viewport()->size();
    const double fit = std::min(double(room.width()) / imageSize_.width(),
                                double(room.height()) / imageSize_.height());
    if (fit >= 1.0)
        return std::min(std::floor(fit), kMostScale);
    return fit;
}

void CheckPicturePane::setScale(double scale, QPoint anchor) {
    // The image point is worked out with the old scale, before setScaleAt() replaces it.
    setScaleAt(scale, imagePointAt(anchor), anchor);
}

QPointF CheckPicturePane::imagePointAt(QPoint viewportPos) const {
    const QPoint offset = scrollOffset();
    // The middle of the view pixel: well inside the image pixel it shows.
    return QPointF((offset.x() + viewportPos.x() + 0.5) / scale_,
                   (offset.y() + viewportPos.y() + 0.5) / scale_);
}

void CheckPicturePane::setScaleAt(double scale, QPointF point, QPoint anchor) {
    // The lower bound keeps the scale above zero, since the lookups divide by it.
    scale_ = std::clamp(scale, 1e-6, kMostScale);
    // The ranges must take the new scale first, because setValue() limits an offset to the current
    // range. Near the picture's edges that limit can still move the point away from the anchor.
    updateScrollBars();
    // The offset that puts the point into the view pixel under the anchor,
    // then moved by a view pixel where rounding left the anchor over the
    // next image pixel; the repaint reads the offset from the scroll bars.
    const auto offsetFor = [this](double image, int at) {
        const int pixel = int(std::floor(image));
        // At scale 1.5 with the anchor at 0, point 0.99 gives 0.985, rounded to offset 1, which
        // shows pixel 1; the second loop steps back to 0. Below 1x some pixels have no view pixel:
        // at 0.5, pixel 2 lies between the shown 1 and 3, and the loops, run in this order, settle
        // on 1.
        int offset = int(std::lround(image * scale_ - at - 0.5));
        const auto shown = [&] { return int(std::floor((offset + at + 0.5) / scale_)); };
        while (shown() < pixel)
            ++offset;
        while (shown() > pixel)
            --offset;
        return offset;
    };
    horizontalScrollBar()->setValue(offsetFor(point.x(), anchor.x()));
    verticalScrollBar()->setValue(offsetFor(point.y(), anchor.y()));
    // Asked for explicitly, since the offsets may stay the same while the scale changes, and
    // CheckWindow::applyScale() blocks the scroll bars' signals.
    viewport()->update();
}

QPoint CheckPicturePane::scrollOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CheckPicturePane::updateScrollBars() {
    const QSize room = viewport()->size();
    const auto extent = [&](int pixels) {
        // Rounded up so that a partly covered last view pixel can be reached: 101 pixels at 0.5
        // take 51. The limit is applied as a double, before a conversion to int could overflow.
        return int(std::min(std::ceil(pixels * scale_), double(INT_MAX / 2)));
    };
    const int width = extent(imageSize_.width()), height = extent(imageSize_.height());
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    // Below 1x the scale truncates to 0, so the step is held at 1.
    const int step = std::max(1, int(scale_));
    horizontalScrollBar()->setSingleStep(8 * step);
    verticalScrollBar()->setSingleStep(8 * step);
}

QPoint CheckPicturePane::pixelAt(QPoint viewportPos) const {
    const QPoint offset = scrollOffset();
    const auto image = [&](int at) { return int(std::floor(at / scale_)); };
    const int x = image(offset.x() + viewportPos.x());
    const int y = image(offset.y() + viewportPos.y());
    // The viewport position is tested on its own: with an offset of 30, position -5 would
    // otherwise name a pixel scrolled out of view.
    if (viewportPos.x() < 0 || viewportPos.y() < 0 || x < 0 || y < 0 || x >= imageSize_.width() ||
        y >= imageSize_.height())
        return QPoint(-1, -1);
    return QPoint(x, y);
}

QRgb CheckPicturePane::colourOf(int x, int y) const {
    const QRgb background = backgroundColour().rgb();
    if (!checked_)
        return background;
    using quiventa::Pixel;
    const quiventa::StandardReading &standard = checked_->report.standard;
    switch (layer_) {
    case Layer::Printed:
        switch (checked_->printed.at(x, y)) {
        case Pixel::Black:
            return opaque(0x000000);
        case Pixel::White:
            return opaque(0xFFFFFF);
        case Pixel::Unpainted:
            return background;
        }
        return background;
    case Layer::Standard:
        // The pane's rectangle holds both pictures and may extend beyond this one, so the bounds
        // are tested before the bit is read.
        if (!standard.ok || x < 0 || y < 0 || x >= standard.width || y >= standard.height)
            return background;
        return opaque(standard.black(x, y) ? 0x000000 : 0xFFFFFF);
    case Layer::Difference: {
        // Without a standard picture there is nothing to differ from.
        if (!standard.ok)
            return background;
        const quiventa::DifferenceColour d =
            quiventa::differenceAt(checked_->printed, standard, x, y);
        if (d == quiventa::DifferenceColour::Nothing)
            return background;
        const quiventa::Rgba c = quiventa::kDifferenceColours[static_cast<std::size_t>(d)];
        return qRgb(c.r, c.g, c.b);
    }
    }
    return background;
}

QImage CheckPicturePane::visibleImage() const {
    // One sample a device pixel: on a scaled screen the image is drawn 1:1,
    // so that no scaling of it blends or rounds pixels differently from
    // one repaint to the next.
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize room = viewport()->size() * ratio;
    QImage image(room, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const QRgb background = backgroundColour().rgb();
    image.fill(background);
    if (!checked_ || imageSize_.isEmpty())
        return image;
    const QPoint offset = scrollOffset();
    // The offset counts view pixels and the position device pixels: offset 10, device pixel 3,
    // ratio 1.5 and scale 2 give (10 + 2) / 2 = image pixel 6.
    const auto imageAt = [&](int scrolled, int device) {
        return int(std::floor((scrolled + device / ratio) / scale_));
    };
    // The image column of each device column, found once for all rows.
    std::vector<int> columns(static_cast<std::size_t>(room.width()));
    for (int sx = 0; sx < room.width(); ++sx) {
        const int x = imageAt(offset.x(), sx);
        // Columns never decrease from left to right, so the first -1 ends the picture for the
        // whole row.
        columns[static_cast<std::size_t>(sx)] = x < imageSize_.width() ? x : -1;
    }
    int lastY = -1;
    for (int sy = 0; sy < room.height(); ++sy) {
        const int y = imageAt(offset.y(), sy);
        if (y >= imageSize_.height())
            break;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(sy));
        // The first row never matches the initial -1, so there is always a line above to copy.
        if (y == lastY) {
            // The same image row as the line above, when zoomed in.
            std::copy_n(reinterpret_cast<const QRgb *>(image.constScanLine(sy - 1)), room.width(),
                        line);
            continue;
        }
        lastY = y;
        int lastX = -2;
        QRgb colour = background;
        for (int sx = 0; sx < room.width(); ++sx) {
            const int x = columns[static_cast<std::size_t>(sx)];
            if (x < 0)
                break;
            if (x != lastX) {
                colour = colourOf(x, y);
                lastX = x;
            }
            line[sx] = colour;
        }
    }
    return image;
}

void CheckPicturePane::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.drawImage(0, 0, visibleImage());
}

void CheckPicturePane::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges are renewed before the signal, whose receiver may set a scale and scroll.
    updateScrollBars();
    emit viewResized();
}

void CheckPicturePane::wheelEvent(QWheelEvent *event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A wheel step is 120; touchpads send parts of one.
    wheelRest_ += event->angleDelta().y();
    // Division truncates towards zero and the remainder keeps its sign, so both directions add up
    // alike: three deltas of 50 make 150, one step with 30 left over.
    const int steps = wheelRest_ / 120;
    wheelRest_ %= 120;
    if (steps != 0)
        emit zoomRequested(steps, event->position().toPoint());
    event->accept();
}

bool CheckPicturePane::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::MouseMove)
        emit pixelHovered(pixelAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    else if (event->type() == QEvent::Leave)
        emit pixelHovered(QPoint(-1, -1));
    return QAbstractScrollArea::viewportEvent(event);
}
