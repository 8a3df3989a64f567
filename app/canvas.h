// A window's client area as a drawing surface without a retained picture.
//
// What is drawn goes into a framebuffer that paintEvent only copies to the
// screen; Qt's own repaints (a button redrawing, an update after drawing)
// therefore never erase anything. The window system's exposure of the
// window is turned into the owner's Paint handler instead, and that handler
// decides what to draw again.
#pragma once

#include "xbm/drawingsurface.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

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

    // Drawing units: twips, pixels, or a custom unit of the given number of
    // twips across and down. Every operation maps units to pixels alike.
    void useTwips();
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

    void setDrawMode(quiventa::DrawMode mode) override;
    void drawLine(int x1, int y, int x2) override;
    double clientWidth() const override;
    double clientHeight() const override;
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
