/*
 * Fills a picture of one byte a pixel by asking differenceAt for each position in the rectangle
 * that differenceSize gives, and counts the differing ones in the same pass.
 */
#include "differencepicture.h"

namespace quiventa {

DifferencePicture differencePicture(const Picture &printed, const StandardReading &standard) {
    DifferencePicture d;
    const DifferenceSize size = differenceSize(printed, standard);
    d.width = size.width;
    d.height = size.height;
    // Both sides are widened before the product, so it is not computed in int.
    d.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), 0);
    for (int y = 0; y < d.height; ++y) {
        std::uint8_t *row = d.pixels.data() + static_cast<std::size_t>(y) * d.width;
        for (int x = 0; x < d.width; ++x) {
            const DifferenceColour c = differenceAt(printed, standard, x, y);
            if (differs(c))
                ++d.differing;
            row[x] = static_cast<std::uint8_t>(c);
        }
    }
    return d;
}

} // namespace quiventa
