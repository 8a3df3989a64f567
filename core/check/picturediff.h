// Which pixels differ between what the printing product prints for a text
// (the rules' picture) and what a standard XBM reader shows for it, pixel
// by pixel over the rectangle that holds both pictures, so that a view can
// draw any part of the difference without building all of it; the
// difference picture that quiventa-check --diff writes is made of the same
// pixels (core/fix/differencepicture.h).
#pragma once

#include "core/picture/picture.h"
#include "core/xlib/standardreading.h"

#include <array>
#include <cstdint>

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
inline constexpr int kDifferenceKinds = 7;

// Whether the pixel is one that the check counts against the text: the
// colours from ExtraBlack on.
constexpr bool differs(DifferenceColour c) { return c >= DifferenceColour::ExtraBlack; }

struct Rgba {
    std::uint8_t r, g, b, a;
};
inline constexpr std::array<Rgba, kDifferenceKinds> kDifferenceColours = {{
    {255, 255, 255, 0},
    {255, 255, 255, 255},
    {0, 0, 0, 255},
    {255, 0, 0, 255},
    {0, 0, 255, 255},
    {255, 0, 255, 255},
    {160, 160, 160, 255},
}};

struct DifferenceSize {
    int width = 0;
    int height = 0;
};

// The rectangle from the top-left corner that holds both pictures. A
// reading that the standard reader refused has no picture.
DifferenceSize differenceSize(const Picture &printed, const StandardReading &standard);

// The difference at (x, y), anywhere in or outside that rectangle.
DifferenceColour differenceAt(const Picture &printed, const StandardReading &standard, int x,
                              int y);

} // namespace quiventa
