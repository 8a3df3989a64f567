// A drawing surface that records what the painter paints, as a Picture.
#pragma once

#include "core/picture/picture.h"
#include "core/picture/picturebuilder.h"
#include "core/surface/drawingsurface.h"

namespace quiventa {

class PictureSurface final : public DrawingSurface {
public:
    // `widthHint`: the width the rows are expected to have (the painter's
    // row length), so that the rows need not be laid out again.
    explicit PictureSurface(int widthHint = 0);

    void setDrawMode(DrawMode mode) override { mode_ = mode; }
    void drawLine(int x1, int y, int x2) override;
    // As large as the pen can reach: nothing the painter paints is cut.
    double clientWidth() const override;
    double clientHeight() const override;
    // Fills are not part of a picture (the painter makes none).
    void fillRect(int, int, int, int, Rgb) override {}

    // The picture painted so far; the surface is empty afterwards.
    Picture takePicture();

private:
    DrawMode mode_ = DrawMode::Black;
    PictureBuilder builder_;
};

} // namespace quiventa
