/*
 * Sorts each pixel into a difference colour by crossing what was printed there with what the
 * standard reader shows, and a reading that was refused counts as an empty picture throughout.
 */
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

DifferenceColour differenceAt(const Picture &printed, const StandardReading &standard, int x,
                              int y) {
    const bool inside = inStandard(standard, x, y);
    // The bounds are checked first, so black() is asked only inside the standard picture. Outside
    // it the pixel counts as not black: printed black gives ExtraBlack, printed white gives White.
    const bool standardBlack = inside && standard.black(x, y);
    switch (printed.at(x, y)) {
    case Pixel::Black:
        return standardBlack ? DifferenceColour::Black : DifferenceColour::ExtraBlack;
    case Pixel::White:
        return standardBlack ? DifferenceColour::MissingBlack : DifferenceColour::White;
    case Pixel::Unpainted:
        break;
    }
    if (!inside)
        return DifferenceColour::Nothing;
    return standardBlack ? DifferenceColour::UnprintedBlack : DifferenceColour::UnprintedWhite;
}

} // namespace quiventa
