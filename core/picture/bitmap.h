// A picture of black and white pixels in the layout of XBM data: rows of
// (width + 7) / 8 bytes, the leftmost pixel of each byte in its least
// significant bit, a set bit black. What a picture file is turned into
// before it is written as XBM text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quiventa {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;

    Bitmap() = default;
    // All white.
    Bitmap(int w, int h) : width(w), height(h), data(rowBytes() * static_cast<std::size_t>(h), 0) {}

    // Makes the picture `rows` rows tall, the new rows white, for a
    // picture read row by row: the storage grows with the rows read,
    // doubling up to `finalHeight` rows, never by the size a file's header
    // claims before its rows are there.
    void growTo(int rows, int finalHeight) {
        if (rows <= height)
            return;
        const std::size_t need = rowBytes() * static_cast<std::size_t>(rows);
        if (need > data.capacity()) {
            const std::size_t most = rowBytes() * static_cast<std::size_t>(finalHeight);
            data.reserve(std::max(need, std::min(most, 2 * data.capacity() + (64u << 10))));
        }
        data.resize(need, 0);
        height = rows;
    }

    std::size_t rowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
    bool black(int x, int y) const {
        return (data[static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) / 8] >>
                (x % 8)) &
               1;
    }
    void setBlack(int x, int y) {
        data[static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) / 8] |=
            static_cast<std::uint8_t>(1u << (x % 8));
    }
    friend bool operator==(const Bitmap &, const Bitmap &) = default;
};

} // namespace quiventa
