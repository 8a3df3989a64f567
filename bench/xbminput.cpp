/*
 * Builds pseudo-random XBM text in one reused buffer and hands it to a callback piece by piece;
 * the whole-text variant appends those same pieces to a string, so both yield identical bytes for
 * a given shape.
 */
#include "xbminput.h"

#include <cstdint>
#include <random>

namespace quiventa::bench {
namespace {

constexpr int kEntriesPerLine = 12;
constexpr char kHex[] = "0123456789abcdef";

} // namespace

void forEachXbmPiece(const XbmTextShape &shape, std::size_t pieceSize,
                     const std::function<void(std::string_view)> &take) {
    const std::string br(shape.lineBreak);
    std::string piece = "#define bench_width " + std::to_string(shape.width) + br +
                        "#define bench_height " + std::to_string(shape.height) + br +
                        "static unsigned char bench_bits[] = {" + br;
    // mt19937's raw output is fixed by the standard, so every platform and
    // library writes the same text; distributions are not, so none is used.
    std::mt19937 random(shape.seed);
    // Rows are padded to whole bytes: 455 pixels take 57, so 208 rows give 11856 entries.
    const std::uint64_t bytes = static_cast<std::uint64_t>((shape.width + 7) / 8) * shape.height;
    for (std::uint64_t i = 0; i < bytes; ++i) {
        const bool lineStart = i % kEntriesPerLine == 0;
        if (lineStart)
            piece += "   ";
        const unsigned value = random() & 0xFFu;
        piece += "0x";
        piece += kHex[value >> 4];
        piece += kHex[value & 15];
        if (i + 1 == bytes) {
            piece += "};";
            piece += br;
        } else if ((i + 1) % kEntriesPerLine == 0) {
            piece += ',';
            piece += br;
            // Tested only at line ends, so a piece can exceed pieceSize by up to a line. The view
            // is valid only during the call, as the buffer is cleared next.
            if (piece.size() >= pieceSize) {
                take(piece);
                piece.clear();
            }
        } else {
            piece += ", ";
        }
    }
    // Without entries the loop never writes the closing brace.
    if (bytes == 0)
        piece += "   };" + br;
    take(piece);
}

std::string makeXbmText(const XbmTextShape &shape) {
    std::string text;
    const std::size_t bytes = static_cast<std::size_t>((shape.width + 7) / 8) * shape.height;
    // A full CR LF line takes 76 characters for 12 entries, within the 84 reserved; 256 covers the
    // header.
    text.reserve(bytes * 7 + 256);
    forEachXbmPiece(shape, 1 << 16, [&](std::string_view piece) { text += piece; });
    return text;
}

} // namespace quiventa::bench
