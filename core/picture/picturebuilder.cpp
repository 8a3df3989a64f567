#include "picturebuilder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quiventa {
namespace {

std::uint8_t *grow(std::uint8_t *p, std::size_t bytes) {
    void *grown = std::realloc(p, bytes ? bytes : 1);
    if (!grown)
        throw std::bad_alloc();
    return static_cast<std::uint8_t *>(grown);
}

// Sets or clears the bits [x1, x2) of a row, leftmost pixel in the most
// significant bit.
void setBits(std::uint8_t *row, int x1, int x2, bool set) {
    while (x1 < x2 && x1 % 8) {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x1 % 8));
        row[x1 / 8] = set ? (row[x1 / 8] | bit) : (row[x1 / 8] & ~bit);
        ++x1;
    }
    if (x2 - x1 >= 8) {
        const int bytes = (x2 - x1) / 8;
        std::memset(row + x1 / 8, set ? 0xFF : 0x00, static_cast<std::size_t>(bytes));
        x1 += 8 * bytes;
    }
    while (x1 < x2) {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x1 % 8));
        row[x1 / 8] = set ? (row[x1 / 8] | bit) : (row[x1 / 8] & ~bit);
        ++x1;
    }
}

// Writable pages for [p, p + size) in one call, where Linux offers it
// (5.14 on): a large picture written page by page otherwise takes a fault
// for every 4 kB. Only whole pages inside the block are touched; failure
// changes nothing.
void prefault([[maybe_unused]] std::uint8_t *p, [[maybe_unused]] std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    if (size < 16 * kPage)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kPage - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

} // namespace

PictureBuilder::PictureBuilder(int widthHint) {
    picture_.stride_ = static_cast<std::size_t>(std::max(widthHint, 0) + 7) / 8;
}

void PictureBuilder::ensureStride(std::size_t stride) {
    Picture &p = picture_;
    if (stride <= p.stride_)
        return;
    // A line longer than the rows laid out so far: lay them out again,
    // twice as wide, so that a growing row is moved only a few times.
    stride = std::max(stride, 2 * p.stride_);
    const auto restride = [&](std::unique_ptr<std::uint8_t[], Picture::Free> &plane) {
        if (!plane)
            return;
        std::uint8_t *wider = grow(nullptr, stride * p.rowsAllocated_);
        std::memset(wider, 0, stride * p.rowsAllocated_);
        for (std::size_t y = 0; y < static_cast<std::size_t>(p.height_); ++y)
            std::memcpy(wider + y * stride, plane.get() + y * p.stride_, p.stride_);
        plane.reset(wider);
    };
    restride(p.black_);
    restride(p.paintedPlane_);
    p.stride_ = stride;
}

void PictureBuilder::ensureRow(int y) {
    Picture &p = picture_;
    const auto rows = static_cast<std::size_t>(y) + 1;
    if (rows > p.rowsAllocated_) {
        const std::size_t more = std::max(rows, 2 * p.rowsAllocated_ + 16);
        const auto widen = [&](std::unique_ptr<std::uint8_t[], Picture::Free> &plane) {
            std::uint8_t *grown = grow(plane.release(), more * p.stride_);
            std::memset(grown + p.rowsAllocated_ * p.stride_, 0,
                        (more - p.rowsAllocated_) * p.stride_);
            plane.reset(grown);
        };
        widen(p.black_);
        if (p.paintedPlane_)
            widen(p.paintedPlane_);
        p.rowsAllocated_ = more;
    }
    if (p.rowEnds_.size() < rows)
        p.rowEnds_.resize(rows, 0);
    p.height_ = std::max(p.height_, y + 1);
}

void PictureBuilder::makePaintedPlane() {
    Picture &p = picture_;
    std::uint8_t *plane = grow(nullptr, p.rowsAllocated_ * p.stride_);
    std::memset(plane, 0, p.rowsAllocated_ * p.stride_);
    for (std::size_t y = 0; y < p.rowEnds_.size(); ++y)
        setBits(plane + y * p.stride_, 0, p.rowEnds_[y], true);
    p.paintedPlane_.reset(plane);
}

void PictureBuilder::paint(int x1, int y, int x2, bool black) {
    if (x1 >= x2 || x1 < 0 || y < 0)
        return;
    ensureStride(static_cast<std::size_t>(x2 + 7) / 8);
    ensureRow(y);
    Picture &p = picture_;
    std::uint8_t *row = p.black_.get() + p.stride_ * static_cast<std::size_t>(y);
    setBits(row, x1, x2, black);
    std::int32_t &end = p.rowEnds_[static_cast<std::size_t>(y)];
    if (!p.paintedPlane_ && x1 > end)
        makePaintedPlane(); // a gap: no longer a prefix
    if (p.paintedPlane_)
        setBits(p.paintedPlane_.get() + p.stride_ * static_cast<std::size_t>(y), x1, x2, true);
    end = std::max(end, x2);
    p.width_ = std::max(p.width_, x2);
}

void PictureBuilder::reserveRows(std::size_t stride, std::size_t rows, std::size_t expectedBytes) {
    Picture &p = picture_;
    p.stride_ = stride;
    p.black_.reset(grow(nullptr, stride * rows));
    prefault(p.black_.get(), std::min(expectedBytes, stride * rows));
    p.paintedPlane_.reset();
    p.rowsAllocated_ = rows;
    p.rowEnds_.assign(rows, 0);
    p.width_ = 0;
    p.height_ = 0;
}

std::uint8_t *PictureBuilder::rowForWriting(int y) {
    return picture_.black_.get() + picture_.stride_ * static_cast<std::size_t>(y);
}

void PictureBuilder::setRowEnd(int y, int end) {
    Picture &p = picture_;
    p.rowEnds_[static_cast<std::size_t>(y)] = end;
    if (end > 0) {
        p.height_ = std::max(p.height_, y + 1);
        p.width_ = std::max(p.width_, end);
    }
}

Picture PictureBuilder::take() {
    Picture &p = picture_;
    // Rows past the last painted one are not part of the picture.
    p.rowEnds_.resize(static_cast<std::size_t>(p.height_));
    if (p.height_ == 0)
        p.width_ = 0;
    Picture taken = std::move(p);
    p = Picture();
    return taken;
}

} // namespace quiventa
