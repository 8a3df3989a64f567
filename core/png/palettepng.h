// A picture of palette indices written as PNG through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quiventa {

struct PaletteEntry {
    std::uint8_t r, g, b, a;
};

// The PNG file of a `width` x `height` picture of one byte a pixel, each
// an index into `palette` (at most 256 entries); empty when libpng fails
// or the picture has no pixels.
std::string encodePalettePng(int width, int height, const std::vector<std::uint8_t> &indices,
                             const std::vector<PaletteEntry> &palette);

} // namespace quiventa
