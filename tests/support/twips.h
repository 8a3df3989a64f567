// The windows' design gives every place and size in twips, 15 to a pixel at
// the windows' scale, so the tests state the design in its own units
// rather than repeating the pixels that the window code uses.
#pragma once

#include <QRect>

namespace quiventa::testing {

inline constexpr int kTwipsPerPixel = 15;

constexpr QRect fromTwips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

} // namespace quiventa::testing
