// A drawing surface that records every call, for checking exactly what the
// painter and the gradient ask of a window.
#pragma once

#include "core/surface/drawingsurface.h"

#include <ostream>
#include <vector>

namespace quiventa::testing {

struct Fill {
    int left, top, right, bottom;
    Rgb colour;
    friend bool operator==(const Fill &, const Fill &) = default;
};

inline std::ostream &operator<<(std::ostream &os, const Fill &f) {
    return os << "fill (" << f.left << ", " << f.top << ")-(" << f.right << ", " << f.bottom
              << ") rgb(" << f.colour.red << ", " << f.colour.green << ", " << f.colour.blue << ")";
}

class RecordingSurface : public DrawingSurface {
public:
    RecordingSurface(double width = 0, double height = 0) : width_(width), height_(height) {}

    // Mode changes and lines in call order: "B" or "W" for a mode, then
    // "x1-x2@y" for a line, so that a sequence reads like the run table.
    std::vector<std::string> calls;
    std::vector<Fill> fills;

    void setDrawMode(DrawMode mode) override {
        calls.push_back(mode == DrawMode::Black ? "B" : "W");
    }
    void drawLine(int x1, int y, int x2) override {
        calls.push_back(std::to_string(x1) + "-" + std::to_string(x2) + "@" + std::to_string(y));
    }
    double clientWidth() const override { return width_; }
    double clientHeight() const override { return height_; }
    void fillRect(int left, int top, int right, int bottom, Rgb colour) override {
        fills.push_back(Fill{left, top, right, bottom, colour});
    }

private:
    double width_, height_;
};

} // namespace quiventa::testing
