// A drawing surface that only counts what the painter asks of it, for
// images too large to record call by call.
#pragma once

#include "core/surface/drawingsurface.h"

#include <cstdint>

namespace quiventa::testing {

class CountingSurface : public DrawingSurface {
public:
    // With rowPixels, the surface also checks that the painted pixels run on
    // without a gap, row after row of that many pixels.
    explicit CountingSurface(std::int64_t rowPixels = 0) : rowPixels_(rowPixels) {}

    std::int64_t lines = 0;
    std::int64_t pixels = 0;
    // Lines that do not start where the one before ended (with rowPixels).
    std::int64_t gaps = 0;
    int lastEnd = 0;
    int lastRow = 0;

    void setDrawMode(DrawMode) override {}
    void drawLine(int x1, int y, int x2) override {
        ++lines;
        if (rowPixels_ > 0 && static_cast<std::int64_t>(y) * rowPixels_ + x1 != pixels)
            ++gaps;
        pixels += x2 - x1;
        lastEnd = x2;
        lastRow = y;
    }
    double clientWidth() const override { return 0; }
    double clientHeight() const override { return 0; }
    void fillRect(int, int, int, int, Rgb) override {}

private:
    std::int64_t rowPixels_;
};

} // namespace quiventa::testing
