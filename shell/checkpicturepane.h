// One of the Check... window's three pictures of a checked text: as the
// printing product prints it, as a standard XBM reader shows it, or the
// difference of the two. Scaled nearest-neighbour, never smoothed, and
// drawn only where it is seen: each repaint samples one image pixel for
// each pixel of the view from the bit planes, so a 16384 x 16384 picture
// costs no more than a small one and is never scaled as a whole.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>

namespace quiventa {
struct CheckedText;
}

class CheckPicturePane : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Layer { Printed, Standard, Difference };

    // Where the picture has no pixel (outside it, or not painted).
    static QColor backgroundColour();

    explicit CheckPicturePane(Layer layer, QWidget *parent = nullptr);

    Layer layer() const { return layer_; }
    // The checked text shown (not owned; null shows nothing).
    void setChecked(const quiventa::CheckedText *checked);

    // The size of the rectangle holding both pictures, in image pixels;
    // all three panes show that rectangle, so their pixels line up.
    QSize imageSize() const { return imageSize_; }

    // View pixels per image pixel.
    double scale() const { return scale_; }
    // Sets the scale, keeping the image point under `anchor` (a viewport
    // position) where it is.
    void setScale(double scale, QPoint anchor);
    void setScale(double scale) { setScale(scale, viewport()->rect().center()); }
    // Sets the scale and puts the image point `point` (in image pixels,
    // fractions included) under `anchor`.
    void setScaleAt(double scale, QPointF point, QPoint anchor);
    // The image point, in image pixels with fractions, at a viewport
    // position.
    QPointF imagePointAt(QPoint viewportPos) const;
    // The scale that shows the whole picture: a whole number from 1 to 16
    // when the picture fits at 1x, a fraction otherwise.
    double fitScale() const;

    // The image pixel shown at a viewport position; (-1, -1) off the
    // picture.
    QPoint pixelAt(QPoint viewportPos) const;
    // The colour of an image pixel in this pane.
    QRgb colourOf(int x, int y) const;
    // What the viewport shows now, as it is painted.
    QImage visibleImage() const;

signals:
    // The pixel under the mouse; (-1, -1) when it leaves the picture.
    void pixelHovered(QPoint pixel);
    // Ctrl+wheel: `steps` zoom steps in (positive) or out, at a viewport
    // position.
    void zoomRequested(int steps, QPoint anchor);
    // The view changed its size (the window or the splitter moved).
    void viewResized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollBars();
    QPoint scrollOffset() const;

    Layer layer_;
    const quiventa::CheckedText *checked_ = nullptr;
    QSize imageSize_;
    double scale_ = 1.0;
    int wheelRest_ = 0;
};
