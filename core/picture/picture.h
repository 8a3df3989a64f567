// The picture that a "Draw Image" paints: the smallest rectangle from the
// top-left that holds every pixel the painter painted (the whole image, not
// the part a window shows), each pixel black, white or not painted.
//
// Stored a bit a pixel: a plane of black pixels, rows of `stride()` bytes,
// the leftmost pixel in a byte's most significant bit (the row layout of
// PBM), and which pixels were painted. The painter paints each row from
// column 0 without gaps, so the painted part of a row is usually the
// prefix up to `paintedEnd(y)`; a plane of painted pixels is kept only for
// a surface that paints otherwise. A 32760 x 32767 picture takes 128 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quiventa {

enum class Pixel : std::uint8_t { Unpainted, White, Black };

class Picture {
public:
    Picture() = default;
    Picture(Picture &&) noexcept = default;
    Picture &operator=(Picture &&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // No pixel painted at all.
    bool empty() const { return width_ == 0 || height_ == 0; }

    Pixel at(int x, int y) const;

    // Bytes a row of the black plane, at least (width + 7) / 8.
    std::size_t stride() const { return stride_; }
    // Row y of the black plane: a set bit is a black pixel; unpainted and
    // white pixels are clear.
    const std::uint8_t *blackRow(int y) const { return black_.get() + stride_ * std::size_t(y); }
    // Whether every painted pixel of each row lies before paintedEnd(y) and
    // every pixel before it is painted.
    bool paintedAsPrefixes() const { return paintedPlane_ == nullptr; }
    int paintedEnd(int y) const { return rowEnds_[static_cast<std::size_t>(y)]; }
    bool isPainted(int x, int y) const;

    friend bool operator==(const Picture &a, const Picture &b);

private:
    friend class PictureBuilder;
    struct Free {
        void operator()(std::uint8_t *p) const;
    };
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::size_t rowsAllocated_ = 0;
    std::unique_ptr<std::uint8_t[], Free> black_;
    // Only when a row was painted other than as a prefix: same layout as the
    // black plane, a set bit a painted pixel.
    std::unique_ptr<std::uint8_t[], Free> paintedPlane_;
    std::vector<std::int32_t> rowEnds_;
};

} // namespace quiventa
