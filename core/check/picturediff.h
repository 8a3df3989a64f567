// Which pixels differ between what the printing product prints for a text
// (the rules' picture) and what a standard XBM reader shows for it, pixel
// by pixel over the rectangle that holds both pictures, so that a view can
// draw any part of the difference without building all of it.
#pragma once

#include "core/picture/picture.h"
#include "core/xlib/standardreading.h"

#include <array>
#include <cstdint>

namespace quiventa {

enum class PixelDifference : std::uint8_t {
    Nothing,        // neither printed nor in the standard picture
    White,          // white in both, or printed white beyond the standard picture
    Black,          // black in both
    ExtraBlack,     // printed black, white or absent in the standard picture
    MissingBlack,   // printed white, black in the standard picture
    UnprintedBlack, // not printed, black in the standard picture
    UnprintedWhite, // not printed, white in the standard picture
};
inline constexpr int kPixelDifferences = 7;

// Whether the pixel is one that the check counts against the text: the
// kinds from ExtraBlack on.
constexpr bool differs(PixelDifference d) { return d >= PixelDifference::ExtraBlack; }

// The colour each kind is shown in (0xRRGGBB): black and white where the
// pictures agree, colours that are neither where they differ.
inline constexpr std::array<std::uint32_t, kPixelDifferences> kDifferenceRgb = {
    0xFFFFFF, 0xFFFFFF, 0x000000, 0xE01010, 0x1040F0, 0xD020D0, 0xA0A0A0,
};

struct DifferenceSize {
    int width = 0;
    int height = 0;
};

// The rectangle from the top-left corner that holds both pictures. A
// reading that the standard reader refused has no picture.
DifferenceSize differenceSize(const Picture &printed, const StandardReading &standard);

// The difference at (x, y), anywhere in or outside that rectangle.
PixelDifference pixelDifference(const Picture &printed, const StandardReading &standard, int x,
                                int y);

} // namespace quiventa
