// A window's client area as a drawing surface without a retained picture.
//
// What is drawn goes into a framebuffer that paintEvent only copies to the
// screen; Qt's own repaints (a button redrawing, an update after drawing)
// therefore never erase anything. The window system's exposure of the
// window is turned into the owner's Paint handler instead, and that handler
// decides what to draw again.
#pragma once

#include "core/surface/drawingsurface.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

class QWidget;
class QPaintEvent;

class Canvas : public QObject, public quiventa::DrawingSurface {
    Q_OBJECT
public:
    static constexpr double kTwipsPerPixel = 15.0;

    // Draws on `host`'s client area; the host forwards its paintEvent to
    // paint(). Drawing units start as twips.
    explicit Canvas(QWidget *host);

    // Drawing units: twips (from the start), pixels, or a custom unit of the
    // given number of twips across and down. Every operation maps units to
    // pixels alike.
    void usePixels();
    void useCustomScale(double twipsAcross, double twipsDown);
    bool usesPixels() const { return pixelsPerUnitX_ == 1.0 && pixelsPerUnitY_ == 1.0; }

    // Called when the window system says the window must be redrawn.
    void setPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

    // Copies the framebuffer to the screen; the host's paintEvent calls it.
    void paint(QPaintEvent *event);

    // What the client area shows now (the framebuffer), for tests and
    // screenshots.
    QImage image() const { return frame_.copy(); }

    // Final and defined below, so that the painter, knowing that it paints
    // on a Canvas, has them inlined: a large image makes millions of calls.
    void setDrawMode(quiventa::DrawMode mode) final;
    void drawLine(int x1, int y, int x2) final;
    double clientWidth() const override;
    double clientHeight() const override;
    // drawPixelLine discards what lies outside the framebuffer, so in pixel
    // units the painter may leave those lines out; in other units the
    // rounding of each line is left to drawLine and everything is drawn.
    quiventa::VisibleExtent visibleExtent() const final {
        if (!usesPixels())
            return {};
        return {frameWidth_, frameHeight_};
    }
    void fillRect(int left, int top, int right, int bottom, quiventa::Rgb colour) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void matchHostSize();
    void watchNativeWindow();
    int toPixelX(double units) const;
    int toPixelY(double units) const;
    void drawScaledLine(int x1, int y, int x2);
    void drawPixelLine(int left, int row, int right);
    void markDirty(int left, int top, int right, int bottom);
    void requestFlush();
    void flushDirty();

    QWidget *host_;
    QPointer<QWindow> watchedWindow_;
    std::function<void()> paintHandler_;
    QImage frame_;
    std::uint32_t *bits_ = nullptr;
    qsizetype stride_ = 0; // in pixels
    double pixelsPerUnitX_ = 1.0 / kTwipsPerPixel;
    double pixelsPerUnitY_ = 1.0 / kTwipsPerPixel;
    int frameWidth_ = 0; // frame_'s size, kept at hand for drawLine
    int frameHeight_ = 0;
    std::uint32_t lineColour_ = 0xFF000000u;
    // The part drawn since the last flush; empty while left >= right.
    int dirtyLeft_ = INT_MAX;
    int dirtyTop_ = INT_MAX;
    int dirtyRight_ = INT_MIN;
    int dirtyBottom_ = INT_MIN;
    bool flushPending_ = false;
};

inline void Canvas::setDrawMode(quiventa::DrawMode mode) {
    lineColour_ = mode == quiventa::DrawMode::Black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

// In pixel units a line goes straight to the pixels.
inline void Canvas::drawLine(int x1, int y, int x2) {
    if (usesPixels()) [[likely]]
        drawPixelLine(x1, y, x2);
    else
        drawScaledLine(x1, y, x2);
}

// Rows outside the client area, the common case for a large image, are
// turned away first. A run of up to four pixels (every run of a painted
// image) is written without a loop whose length random image data would
// make unpredictable: four stores that between them cover the run.
inline void Canvas::drawPixelLine(int left, int row, int right) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(frameHeight_))
        return;
    left = std::max(left, 0);
    right = std::min(right, frameWidth_);
    if (left >= right)
        return;
    std::uint32_t *const line = bits_ + row * stride_ + left;
    const std::uint32_t colour = lineColour_;
    const int length = right - left;
    if (length <= 4) {
        const int last = length - 1;
        line[0] = colour;
        line[std::min(1, last)] = colour;
        line[std::min(2, last)] = colour;
        line[last] = colour;
    } else {
        for (int i = 0; i < length; ++i)
            line[i] = colour;
    }
    markDirty(left, row, right, row + 1);
}

// Screen updates are gathered and handed to Qt once control returns to the
// event loop: a painting run of millions of lines costs one update. The
// bounds are stored only when they grow, which while an image is painted
// row by row is seldom.
inline void Canvas::markDirty(int left, int top, int right, int bottom) {
    if (left < dirtyLeft_)
        dirtyLeft_ = left;
    if (top < dirtyTop_)
        dirtyTop_ = top;
    if (right > dirtyRight_)
        dirtyRight_ = right;
    if (bottom > dirtyBottom_)
        dirtyBottom_ = bottom;
    if (!flushPending_)
        requestFlush();
}
