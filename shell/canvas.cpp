/*
 * Keeps the host widget's picture in an RGB32 image, so that drawing writes pixels straight into
 * memory and paint only copies them out. Drawing units pass through toPixelX and toPixelY,
 * fillRect writes the clipped pixels and marks them dirty, and requestFlush queues flushDirty,
 * which asks the host to repaint the dirty rectangle. The event filter replaces the image when the
 * host's size changes and runs the paint handler when the native window is exposed.
 */
#include "canvas.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The negated test also catches NaN, which fails every comparison and so gives the lowest int.
// Converting a double outside int's range would be undefined.
int clampToInt(double value) {
    if (!(value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int clampComponent(int c) { return std::clamp(c, 0, 255); }

} // namespace

Canvas::Canvas(QWidget *host) : QObject(host), host_(host) {
    host_->setAttribute(Qt::WA_OpaquePaintEvent);
    host_->setAutoFillBackground(false);
    host_->installEventFilter(this);
    matchHostSize();
}

void Canvas::usePixels() {
    pixelsPerUnitX_ = 1.0;
    pixelsPerUnitY_ = 1.0;
}

void Canvas::useCustomScale(double twipsAcross, double twipsDown) {
    pixelsPerUnitX_ = twipsAcross / kTwipsPerPixel;
    pixelsPerUnitY_ = twipsDown / kTwipsPerPixel;
}

// One rounding for every operation, so that shapes sharing a coordinate in
// drawing units share the pixel edge too.
int Canvas::toPixelX(double units) const {
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return clampToInt(std::floor(units * pixelsPerUnitX_ + 0.5));
}
int Canvas::toPixelY(double units) const {
    return clampToInt(std::floor(units * pixelsPerUnitY_ + 0.5));
}

double Canvas::clientWidth() const { return frame_.width() / pixelsPerUnitX_; }
double Canvas::clientHeight() const { return frame_.height() / pixelsPerUnitY_; }

void Canvas::drawScaledLine(int x1, int y, int x2) {
    drawPixelLine(toPixelX(x1), toPixelY(y), toPixelX(x2));
}

void Canvas::fillRect(int left, int top, int right, int bottom, quiventa::Rgb colour) {
    // Clipped first, because the fill below writes through a raw pointer. Right and bottom are
    // exclusive: at one pixel per unit, -5 to 10 on a frame 8 wide fills columns 0 to 7.
    const int x1 = std::max(toPixelX(left), 0);
    const int x2 = std::min(toPixelX(right), frame_.width());
    const int y1 = std::max(toPixelY(top), 0);
    const int y2 = std::min(toPixelY(bottom), frame_.height());
    if (x1 >= x2 || y1 >= y2)
        return;
    const std::uint32_t pixel =
        qRgb(clampComponent(colour.red), clampComponent(colour.green), clampComponent(colour.blue));
    for (int row = y1; row < y2; ++row)
        std::fill(bits_ + row * stride_ + x1, bits_ + row * stride_ + x2, pixel);
    markDirty(x1, y1, x2, y2);
}

void Canvas::requestFlush() {
    flushPending_ = true;
    QMetaObject::invokeMethod(this, &Canvas::flushDirty, Qt::QueuedConnection);
}

void Canvas::flushDirty() {
    flushPending_ = false;
    if (dirtyLeft_ < dirtyRight_ && dirtyTop_ < dirtyBottom_)
        host_->update(
            QRect(dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_, dirtyBottom_ - dirtyTop_));
    // An inside-out rectangle stands for nothing dirty and fails the test above.
    dirtyLeft_ = dirtyTop_ = INT_MAX;
    dirtyRight_ = dirtyBottom_ = INT_MIN;
}

void Canvas::paint(QPaintEvent *event) {
    QPainter painter(host_);
    const QRect area = event->rect() & frame_.rect();
    painter.drawImage(area, frame_, area);
}

void Canvas::matchHostSize() {
    // At least one pixel each way, so that a host of size zero still gets an image with memory
    // behind bits_.
    const QSize size = host_->size().expandedTo(QSize(1, 1));
    if (frame_.size() == size)
        return;
    // The part that still fits keeps what it showed; new parts show the
    // window's background colour until something is drawn there.
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(host_->palette().color(host_->backgroundRole()));
    if (!frame_.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, frame_);
    }
    // Moved, not shared: bits() would copy a shared image first.
    frame_ = std::move(grown);
    // These hold for this image only and must be renewed whenever frame_ is replaced.
    bits_ = reinterpret_cast<std::uint32_t *>(frame_.bits());
    stride_ = frame_.bytesPerLine() / 4;
    frameWidth_ = frame_.width();
    frameHeight_ = frame_.height();
}

// Expose events go to the native window, not to the widget. It may not exist yet or may be
// replaced later, hence the calls on both Show and WinIdChange.
void Canvas::watchNativeWindow() {
    QWindow *window = host_->windowHandle();
    if (!window || window == watchedWindow_)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    window->installEventFilter(this);
}

bool Canvas::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host_) {
        switch (event->type()) {
        case QEvent::Resize:
            matchHostSize();
            break;
        case QEvent::Show:
        case QEvent::WinIdChange:
            watchNativeWindow();
            break;
        default:
            break;
        }
    } else if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
        if (watchedWindow_->isExposed() && paintHandler_)
            paintHandler_();
    }
    // The base class returns false, so the watched events still reach their targets.
    return QObject::eventFilter(watched, event);
}
