// Builds a Picture line by line (the recording surface) or row by row (the
// direct renderer).
#pragma once

#include "core/picture/picture.h"

#include <cstdint>

namespace quiventa {

class PictureBuilder {
public:
    explicit PictureBuilder(int widthHint = 0);

    // Paints [x1, x2) of row y black or white (0 <= x1 < x2, 0 <= y).
    void paint(int x1, int y, int x2, bool black);

    // For a renderer that writes whole rows itself: makes room for `rows`
    // rows of `stride` bytes without clearing them. Every byte of each row
    // must then be written (bits beyond a row's painted end clear), and
    // each row's painted end set with setRowEnd, in row order. The first
    // `expectedBytes` are made ready at once where the system can (one
    // call, not a page fault for every page written).
    void reserveRows(std::size_t stride, std::size_t rows, std::size_t expectedBytes = 0);
    std::uint8_t *rowForWriting(int y);
    void setRowEnd(int y, int end);

    Picture take();

private:
    void ensureRow(int y);
    void ensureStride(std::size_t stride);
    void makePaintedPlane();
    Picture picture_;
};

} // namespace quiventa
