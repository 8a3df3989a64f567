// The difference between what the printing product prints for a text and
// what a standard XBM reader shows for it, as a picture of one colour a
// pixel: black and white where both agree, a colour that is neither where
// they differ.
#pragma once

#include "core/picture/picture.h"
#include "core/xlib/standardreading.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quiventa {

// The colours, by index; kDifferenceColours gives their RGB and alpha.
enum class DifferenceColour : std::uint8_t {
    Nothing = 0,        // neither printed nor in the standard picture: transparent
    White = 1,          // white in both, or printed white beyond the standard picture
    Black = 2,          // black in both
    ExtraBlack = 3,     // printed black, white or absent in the standard picture: red
    MissingBlack = 4,   // printed white, black in the standard picture: blue
    UnprintedBlack = 5, // not printed, black in the standard picture: magenta
    UnprintedWhite = 6, // not printed, white in the standard picture: grey
};

struct Rgba {
    std::uint8_t r, g, b, a;
};
inline constexpr std::array<Rgba, 7> kDifferenceColours = {{
    {255, 255, 255, 0},
    {255, 255, 255, 255},
    {0, 0, 0, 255},
    {255, 0, 0, 255},
    {0, 0, 255, 255},
    {255, 0, 255, 255},
    {160, 160, 160, 255},
}};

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

// The difference over the rectangle holding both pictures. `standard`
// must be a reading the reader accepted.
DifferencePicture differencePicture(const Picture &printed, const StandardReading &standard);

} // namespace quiventa
