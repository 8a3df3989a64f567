/*
 * Looks up single pixels of a Picture and compares two pictures by what they show, not by how they
 * are stored.
 */
#include "picture.h"

#include <cstdlib>
#include <cstring>

namespace quiventa {

// PictureBuilder allocates the planes with realloc, so delete[] would be wrong here.
void Picture::Free::operator()(std::uint8_t *p) const { std::free(p); }

bool Picture::isPainted(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    if (!paintedPlane_)
        return x < rowEnds_[static_cast<std::size_t>(y)];
    // For x = 10 this reads byte 1 and shifts by 5.
    return (paintedPlane_[stride_ * std::size_t(y) + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
}

Pixel Picture::at(int x, int y) const {
    if (!isPainted(x, y))
        return Pixel::Unpainted;
    return (blackRow(y)[x / 8] >> (7 - x % 8)) & 1 ? Pixel::Black : Pixel::White;
}

bool operator==(const Picture &a, const Picture &b) {
    if (a.width_ != b.width_ || a.height_ != b.height_)
        return false;
    const std::size_t fullBytes = static_cast<std::size_t>(a.width_) / 8;
    const int tailBits = a.width_ % 8;
    // Keeps the bits inside the width: 13 pixels leave 5 tail bits and the mask 0xF8.
    const auto tailMask = static_cast<std::uint8_t>(0xFF << (8 - tailBits));
    for (int y = 0; y < a.height_; ++y) {
        const std::uint8_t *ra = a.blackRow(y), *rb = b.blackRow(y);
        if (std::memcmp(ra, rb, fullBytes) != 0)
            return false;
        if (tailBits && ((ra[fullBytes] ^ rb[fullBytes]) & tailMask))
            return false;
        if (a.paintedAsPrefixes() && b.paintedAsPrefixes()) {
            if (a.paintedEnd(y) != b.paintedEnd(y))
                return false;
            continue;
        }
        // Pixel by pixel, so a picture with a painted plane can equal one without.
        for (int x = 0; x < a.width_; ++x)
            if (a.isPainted(x, y) != b.isPainted(x, y))
                return false;
    }
    return true;
}

} // namespace quiventa
