#include "gradient.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quiventa {
namespace {

// Nearest integer, an exact half going to the even neighbour. Sizes beyond
// the int range are held at its ends, so no later step can wrap around.
std::int64_t roundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    if (value <= kLow)
        return static_cast<std::int64_t>(kLow);
    if (value >= kHigh)
        return static_cast<std::int64_t>(kHigh);
    return static_cast<std::int64_t>(std::nearbyint(value));
}

int toCoordinate(std::int64_t value) {
    constexpr std::int64_t kLow = std::numeric_limits<int>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(value < kLow ? kLow : value > kHigh ? kHigh : value);
}

// One step darker; a component that reaches 0 or less stays at 0.
int darker(int component) { return component > 4 ? component - 4 : 0; }

} // namespace

void Gradient(DrawingSurface &TheObject, int &Redval, int &Greenval, int &Blueval,
              bool TopToBottom) {
    // Edges are computed in 64 bits: on a client area beyond the 16-bit
    // range that the bands were designed for they keep their true values.
    const double height = TheObject.clientHeight();
    const std::int64_t bandHeight = roundHalfEven(height / kGradientBands);
    std::int64_t top = TopToBottom ? 0 : roundHalfEven(height - static_cast<double>(bandHeight));
    const int right = toCoordinate(roundHalfEven(TheObject.clientWidth()));
    std::int64_t bottom = top + bandHeight;
    for (int band = 1; band <= kGradientBands; ++band) {
        TheObject.fillRect(0, toCoordinate(top), right, toCoordinate(bottom),
                           Rgb{Redval, Greenval, Blueval});
        Redval = darker(Redval);
        Greenval = darker(Greenval);
        Blueval = darker(Blueval);
        top = TopToBottom ? bottom : top - bandHeight;
        bottom = top + bandHeight;
    }
}

} // namespace quiventa
