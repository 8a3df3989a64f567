// Benchmark inputs: deterministic random XBM texts written the way X11's
// bitmap writer lays them out (three header lines, twelve "0x.." entries a
// line separated by ", ", "};" right after the last entry).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quiventa::bench {

// The large paste of the benchmarks and the one that fills the main
// window's free area above the label.
inline constexpr int kLargeSide = 4096;
inline constexpr int kWindowWidth = 455;
inline constexpr int kWindowHeight = 208;

struct XbmTextShape {
    int width = kLargeSide;
    int height = kLargeSide;
    std::string_view lineBreak = "\r\n";
    unsigned seed = 20240611u;
};

// The whole text at once.
std::string makeXbmText(const XbmTextShape &shape);

// The same text in pieces of at most about `pieceSize` bytes, each piece
// ending at a line break, so that a caller can take the text in without
// ever holding all of it twice.
void forEachXbmPiece(const XbmTextShape &shape, std::size_t pieceSize,
                     const std::function<void(std::string_view)> &take);

} // namespace quiventa::bench
