#include "picturediff.h"

#include <algorithm>

namespace quiventa {
namespace {

bool inStandard(const StandardReading &standard, int x, int y) {
    return standard.ok && x >= 0 && y >= 0 && x < standard.width && y < standard.height;
}

} // namespace

DifferenceSize differenceSize(const Picture &printed, const StandardReading &standard) {
    return DifferenceSize{std::max(printed.width(), standard.ok ? standard.width : 0),
                          std::max(printed.height(), standard.ok ? standard.height : 0)};
}

PixelDifference pixelDifference(const Picture &printed, const StandardReading &standard, int x,
                                int y) {
    const bool inside = inStandard(standard, x, y);
    const bool standardBlack = inside && standard.black(x, y);
    switch (printed.at(x, y)) {
    case Pixel::Black:
        return standardBlack ? PixelDifference::Black : PixelDifference::ExtraBlack;
    case Pixel::White:
        return standardBlack ? PixelDifference::MissingBlack : PixelDifference::White;
    case Pixel::Unpainted:
        break;
    }
    if (!inside)
        return PixelDifference::Nothing;
    return standardBlack ? PixelDifference::UnprintedBlack : PixelDifference::UnprintedWhite;
}

} // namespace quiventa
