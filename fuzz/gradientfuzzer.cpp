// Arbitrary client sizes (any double: huge, negative, NaN, infinite) and
// starting colours (any int): the gradient must fill exactly 63 bands in
// their colours, with edges that tile; within the range where every edge
// fits an int the edges must be exactly the rounded band geometry, and
// beyond it they must run one way without wrapping around. Arithmetic
// overflow anywhere is caught by the undefined-behaviour sanitizer.
#include "core/gradient/gradient.h"
#include "fuzzcheck.h"
#include "tests/support/recordingsurface.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using quiventa::Rgb;
using quiventa::fuzzing::require;

namespace {

using quiventa::testing::Fill;
using quiventa::testing::RecordingSurface;

// Nearest integer, an exact half to the even neighbour, for finite values
// well inside the int64 range. Written without the rounding mode, so it is
// a check of the routine's rounding rather than a copy of it.
std::int64_t nearestEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below; // exact for these magnitudes
    auto result = static_cast<std::int64_t>(below);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

// A component in band `band` (1 to 63), and after the last band (64):
// c, then 4 lower each band, and 0 once that would be 0 or less.
std::int64_t componentIn(int start, int band) {
    if (band == 1)
        return start;
    const std::int64_t value = static_cast<std::int64_t>(start) - 4 * (band - 1);
    return value > 0 ? value : 0;
}

void checkColours(const std::vector<Fill> &fills, Rgb start, Rgb after) {
    for (int band = 1; band <= quiventa::kGradientBands; ++band) {
        const Rgb &c = fills[band - 1].colour;
        require(c.red == componentIn(start.red, band) &&
                    c.green == componentIn(start.green, band) &&
                    c.blue == componentIn(start.blue, band),
                "each band 4 darker, never below 0");
    }
    const int past = quiventa::kGradientBands + 1;
    require(after.red == componentIn(start.red, past) &&
                after.green == componentIn(start.green, past) &&
                after.blue == componentIn(start.blue, past),
            "the components hold the step past the last band");
}

// Within range: band k of height h lies at (k - 1) h from the top, or, from
// the bottom, at t - (k - 1) h with t = H - h rounded.
void checkExactEdges(const std::vector<Fill> &fills, double width, double height, bool down) {
    const std::int64_t h = nearestEven(height / quiventa::kGradientBands);
    const std::int64_t first = down ? 0 : nearestEven(height - static_cast<double>(h));
    const std::int64_t right = nearestEven(width);
    for (int band = 1; band <= quiventa::kGradientBands; ++band) {
        const Fill &f = fills[band - 1];
        const std::int64_t top = down ? first + (band - 1) * h : first - (band - 1) * h;
        require(f.left == 0 && f.right == right, "bands span the rounded width");
        require(f.top == top && f.bottom == top + h, "bands lie where the rounding puts them");
    }
}

// Any size: the bands tile, all one way, starting at the top edge when they
// run downward. A wrap-around would turn the direction somewhere.
void checkTilingWithoutWrap(const std::vector<Fill> &fills, double width, double height,
                            bool down) {
    for (const Fill &f : fills)
        require(f.left == 0 && f.right == fills[0].right, "every band spans the same width");
    const int right = fills[0].right;
    if (width >= 0)
        require(right >= 0, "a positive width gives no negative right edge");
    if (width <= 0)
        require(right <= 0, "a negative width gives no positive right edge");
    if (width >= static_cast<double>(INT_MAX))
        require(right == INT_MAX, "a width beyond the range is held at its end");
    if (width <= static_cast<double>(INT_MIN))
        require(right == INT_MIN, "a width below the range is held at its end");
    if (std::isnan(height)) {
        for (const Fill &f : fills)
            require(f.top == f.bottom, "an unknown height paints no band");
        return;
    }
    if (down)
        require(fills[0].top == 0, "downward bands start at the top");
    const bool grows = height >= 0;
    for (std::size_t k = 0; k < fills.size(); ++k) {
        const Fill &f = fills[k];
        require(grows ? f.top <= f.bottom : f.top >= f.bottom, "band height has the sign of H");
        if (k == 0)
            continue;
        const Fill &before = fills[k - 1];
        if (down) {
            require(f.top == before.bottom, "downward bands share their edges");
            require(grows ? f.top >= before.top : f.top <= before.top,
                    "downward bands run one way");
        } else {
            require(f.bottom == before.top, "upward bands share their edges");
            require(grows ? f.top <= before.top : f.top >= before.top, "upward bands run one way");
        }
    }
}

template <typename T> T take(const std::uint8_t *&data, std::size_t &size) {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

// Input: width and height as two raw doubles, the three starting components
// as raw 32-bit integers, then one byte whose lowest bit is TopToBottom.
// Missing bytes read as zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const double width = take<double>(data, size);
    const double height = take<double>(data, size);
    const Rgb start{take<std::int32_t>(data, size), take<std::int32_t>(data, size),
                    take<std::int32_t>(data, size)};
    const bool down = (take<std::uint8_t>(data, size) & 1) != 0;

    RecordingSurface surface(width, height);
    int red = start.red, green = start.green, blue = start.blue;
    quiventa::Gradient(surface, red, green, blue, down);

    require(surface.calls.empty(), "the gradient sets no draw mode and draws no lines");

    require(surface.fills.size() == static_cast<std::size_t>(quiventa::kGradientBands),
            "exactly 63 fills");
    checkColours(surface.fills, start, Rgb{red, green, blue});
    checkTilingWithoutWrap(surface.fills, width, height, down);
    // Every edge, up to 64 band heights from the start, fits an int here.
    const bool inRange = std::isfinite(width) && std::isfinite(height) && std::fabs(width) < 2e9 &&
                         std::fabs(height) < 1e9;
    if (inRange)
        checkExactEdges(surface.fills, width, height, down);
    return 0;
}
