// The difference between what the printing product prints for a text and
// what a standard XBM reader shows for it, as a picture of one colour a
// pixel: black and white where both agree, a colour that is neither where
// they differ.
#pragma once

#include "core/check/picturediff.h"
#include "core/picture/picture.h"
#include "core/xlib/standardreading.h"

#include <cstdint>
#include <vector>

namespace quiventa {

struct DifferencePicture {
    int width = 0;
    int height = 0;
    // One DifferenceColour a pixel, row by row.
    std::vector<std::uint8_t> pixels;
    // Pixels of the colours 3 to 6.
    std::uint64_t differing = 0;

    DifferenceColour at(int x, int y) const {
        return static_cast<DifferenceColour>(
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)]);
    }
};

// The difference over the rectangle holding both pictures, pixel by pixel
// as differenceAt gives it. `standard` must be a reading the reader
// accepted.
DifferencePicture differencePicture(const Picture &printed, const StandardReading &standard);

} // namespace quiventa
