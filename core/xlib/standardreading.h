// What the format's reference reader (Xlib's XReadBitmapFileData) makes
// of an XBM file: the picture a standard XBM tool shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quiventa {

struct StandardReading {
    bool ok = false;
    // Why the reader refused the file, when !ok.
    std::string failure;
    // Where in the bytes the reader stopped, when that is known (npos
    // otherwise): the start of the line it refused, or the end.
    std::size_t failureOffset = static_cast<std::size_t>(-1);
    int width = 0;
    int height = 0;
    // -1 when the file has no hot spot.
    int xHot = -1;
    int yHot = -1;
    // Rows of (width + 7) / 8 bytes, the leftmost pixel in each byte's
    // least significant bit (the XBM layout), a set bit black.
    std::vector<std::uint8_t> data;

    bool black(int x, int y) const {
        const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
        return (data[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] >>
                (x % 8)) &
               1;
    }
};

} // namespace quiventa
