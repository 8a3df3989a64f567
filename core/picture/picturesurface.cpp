/*
 * Each line goes straight to the picture builder, with the draw mode in force at that moment
 * passed on as a black-or-not flag.
 */
#include "picturesurface.h"

#include "core/xbm/bitmappainter.h"

namespace quiventa {

PictureSurface::PictureSurface(int widthHint) : builder_(widthHint) {}

void PictureSurface::drawLine(int x1, int y, int x2) {
    builder_.paint(x1, y, x2, mode_ == DrawMode::Black);
}

double PictureSurface::clientWidth() const { return kPenLimit + 1.0; }
double PictureSurface::clientHeight() const { return kPenLimit + 1.0; }

Picture PictureSurface::takePicture() { return builder_.take(); }

} // namespace quiventa
