// The windows' background: 63 horizontal bands, each 4 darker in every
// colour component than the one before, painted over the whole client area.
#pragma once

#include "core/surface/drawingsurface.h"

namespace quiventa {

inline constexpr int kGradientBands = 63;

// Paints the bands on `TheObject` in its current drawing units, starting
// with (Redval, Greenval, Blueval) at the top (or, with TopToBottom false,
// at the bottom). The components are lowered band by band and hold the
// values one step past the last band on return.
void Gradient(DrawingSurface &TheObject, int &Redval, int &Greenval, int &Blueval,
              bool TopToBottom);

} // namespace quiventa
