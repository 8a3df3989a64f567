// Whether a file is XBM text by its content, for files whose name has no
// .xbm or .bm extension (the X11 bitmaps, many files in the wild), and what
// a file that is not XBM is, for the message that says so.
#pragma once

#include <cstddef>
#include <string_view>

namespace quiventa {

// How many of a file's first bytes startsAsXbmText and contentOf need at
// most: room for a licence comment before the first #define (the X11
// bitmap `terminal` has 1.9 KB of it).
inline constexpr std::size_t kXbmHeadBytes = 4096;

// True when `head`, a file's first bytes, starts as XBM text does: a line
// "#define NAME_width N" (or "#define width N"), after an optional UTF-8
// byte-order mark, blanks, empty lines and C comments (/* ... */, // ...).
bool startsAsXbmText(std::string_view head);

// What a file is by its first bytes, as far as the message about a file
// that is not XBM needs to name it.
enum class FileContent {
    Xbm,   // startsAsXbmText
    Empty, // no bytes
    Png,   // a picture that Open... turns into XBM text
    Pnm,
    Xpm, // X PixMap: "/* XPM */"
    Gif,
    Jpeg,
    Pdf,
    Zip,
    Gzip,
    Elf,    // a program or library
    Binary, // other bytes that are not text (a NUL, no UTF-8)
    Text,   // text that does not start as XBM
};
FileContent contentOf(std::string_view head);

} // namespace quiventa
