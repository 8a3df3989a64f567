// How Xlib's XReadBitmapFileData reads the lines before an XBM file's data,
// followed step by step: which #define lines set the width and the height,
// and how many bytes it then asks malloc for. Known before Xlib is called,
// this keeps a file of a few bytes that declares gigabytes from making
// Xlib allocate them (it finds the data missing only afterwards).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// Where and why Xlib's reading of the lines before the data ends.
struct XlibHeader {
    enum class Stop {
        ArrayFound,  // the array declaration was read: the data follows it
        LineTooLong, // a line of 254 characters or more, which Xlib refuses
        NoSize,      // the declaration came before a width or a height
        NoArray,     // the text ends without a declaration
    };
    Stop stop = Stop::NoArray;
    // The byte offset where the line it stopped at starts (the end for
    // NoArray), and where the data starts (after the declaration's line).
    std::size_t lineOffset = 0;
    std::size_t dataOffset = 0;
    unsigned int width = 0; // as Xlib holds them (a negative value wraps)
    unsigned int height = 0;
    // The hot spot of the last "#define NAME_x_hot N" and "..._y_hot N"
    // lines (-1 without).
    int xHot = -1;
    int yHot = -1;
    // Where the first line starts that would have set the width or the
    // height but for a byte-order mark before its "#define" (npos
    // without): Xlib passes over such a line.
    std::size_t markedDefineOffset = static_cast<std::size_t>(-1);
    bool shorts = false; // "static short": sixteen-bit values
    // The bytes it then allocates, computed in 64 bits as the allocation is
    // (Xlib's own count of the bytes is narrower).
    std::uint64_t allocation = 0;
};
XlibHeader xlibReadHeader(std::string_view bytes);

// Xlib's reading of one value of the data from `from` on: hexadecimal
// digits accumulate; a space, tab, line feed, comma or closing brace ends a
// value that has a digit; any other byte (the x of 0x, a CR) is passed
// over. Returns where the byte that ended it stands, or npos when the bytes
// end first; `firstDigit` gets where its first digit stands. The one place
// of this rule: the check places the standard reader's values by it.
std::size_t xlibNextValue(std::string_view bytes, std::size_t from,
                          std::size_t *firstDigit = nullptr);

// How many values Xlib reads for the header's picture: a byte each, or two
// for "static short".
inline std::uint64_t xlibValueCount(const XlibHeader &h) {
    return h.shorts ? (h.allocation + 1) / 2 : h.allocation;
}

// The bytes Xlib allocates for the picture when it reaches the array
// declaration of `bytes`, or nothing when it stops before (no declaration,
// a line too long, no width or height). Computed in 64 bits, as the
// allocation is; Xlib's own count of the bytes is narrower.
std::optional<std::uint64_t> xlibAllocation(std::string_view bytes);

} // namespace quiventa
