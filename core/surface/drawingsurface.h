// The few drawing operations that the painter and the gradient need of a
// window. The Qt canvas implements them for the real windows; tests record
// or check the calls.
#pragma once

#include <climits>

namespace quiventa {

// Every pixel a following line covers becomes pure black or pure white,
// whatever it showed before.
enum class DrawMode { Black, White };

// A 24-bit colour, each component 0 to 255.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Where lines stop being seen, in drawing units: a line that starts at or
// right of `columns`, or lies on a row at or below `rows`, shows nothing.
struct VisibleExtent {
    int columns = INT_MAX;
    int rows = INT_MAX;
    friend bool operator==(const VisibleExtent &, const VisibleExtent &) = default;
};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // A surface that discards what falls outside its client area says so
    // here, and a painter may then leave out lines that could not be seen.
    // By default everything counts, and every line is drawn.
    virtual VisibleExtent visibleExtent() const { return {}; }

    // Sets the mode of the lines that follow; fills are never affected.
    virtual void setDrawMode(DrawMode mode) = 0;
    // Paints row y from x1 up to, not including, x2 (x2 > x1).
    virtual void drawLine(int x1, int y, int x2) = 0;

    // The client area's size in the current drawing units.
    virtual double clientWidth() const = 0;
    virtual double clientHeight() const = 0;
    // A solid box in `colour`, covering [left, right) x [top, bottom) in
    // drawing units, as a plain copy and clipped to the client area.
    virtual void fillRect(int left, int top, int right, int bottom, Rgb colour) = 0;
};

} // namespace quiventa
