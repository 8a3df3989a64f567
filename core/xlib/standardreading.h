// What the format's reference reader (Xlib's XReadBitmapFileData) makes
// of an XBM file: the picture a standard XBM tool shows.
#pragma once

#include "core/xlib/refusalwords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quiventa {

// Why the standard reader refuses a file, for a caller that words the
// reason itself (StandardReading::failure words it already).
enum class StandardRefusal {
    None,           // not refused
    Unavailable,    // the reader could not read at all (libX11 missing, no memory)
    LineTooLong,    // a line of 254 characters or more before the data
    NoWidth,        // the array declaration came before a width above 0
    NoHeight,       // ... before a height above 0
    NoDeclaration,  // the text ends without the array declaration
    MarkedDefine,   // as NoWidth, NoHeight or NoDeclaration, for want of a
                    // size whose "#define" line starts with a byte-order
                    // mark (XlibHeader::markedDefineOffset), which Xlib
                    // passes over
    SizeBeyondText, // the declared size needs more bytes than the text holds
    DataEnds,       // the text ends before the declared size is filled
    ValueTooLarge,  // a value whose digits make a negative 32-bit number
    CountWraps,     // Xlib's 32-bit count of the picture's bytes goes wrong
    Other,          // refused for a reason not known here
};

struct StandardReading {
    bool ok = false;
    // Why the reader refused the file, when !ok.
    std::string failure;
    // The same words as data, for a front end in another language (text
    // NoSentence where the failure is not a sentence of the table).
    RefusalWords failureWords;
    StandardRefusal refusal = StandardRefusal::None;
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
