#include "differencepicture.h"

#include <algorithm>

namespace quiventa {

DifferencePicture differencePicture(const Picture &printed, const StandardReading &standard) {
    DifferencePicture d;
    d.width = std::max(printed.width(), standard.width);
    d.height = std::max(printed.height(), standard.height);
    d.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), 0);
    for (int y = 0; y < d.height; ++y) {
        std::uint8_t *row = d.pixels.data() + static_cast<std::size_t>(y) * d.width;
        const bool printedRow = y < printed.height();
        for (int x = 0; x < d.width; ++x) {
            const Pixel p = printedRow && x < printed.width() ? printed.at(x, y) : Pixel::Unpainted;
            const bool inStandard = x < standard.width && y < standard.height;
            const bool standardBlack = inStandard && standard.black(x, y);
            DifferenceColour c = DifferenceColour::Nothing;
            if (p == Pixel::Black)
                c = standardBlack ? DifferenceColour::Black : DifferenceColour::ExtraBlack;
            else if (p == Pixel::White)
                c = standardBlack ? DifferenceColour::MissingBlack : DifferenceColour::White;
            else if (inStandard)
                c = standardBlack ? DifferenceColour::UnprintedBlack
                                  : DifferenceColour::UnprintedWhite;
            if (c >= DifferenceColour::ExtraBlack)
                ++d.differing;
            row[x] = static_cast<std::uint8_t>(c);
        }
    }
    return d;
}

} // namespace quiventa
