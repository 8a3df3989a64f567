// Whether two readings of the standard XBM reader show the same picture:
// the same size and, inside it, the same black pixels. For the tests and
// the fuzz target that read a fixed text back.
#pragma once

#include "core/xlib/standardreading.h"

namespace quiventa::testing {

inline bool samePixels(const StandardReading &a, const StandardReading &b) {
    if (!a.ok || !b.ok || a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.black(x, y) != b.black(x, y))
                return false;
    return true;
}

} // namespace quiventa::testing
