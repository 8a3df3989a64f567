// The standard reading of XBM bytes made here, without libX11: Xlib's
// XReadBitmapFileData followed rule by rule (the header's lines as
// xlibReadHeader reads them, then the values as its NextInt reads them),
// so that it gives what libX11 gives for the same bytes, refusals
// included. The tests and the fuzz target "standard" hold it to libX11
// itself.
#pragma once

#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// Where value i of the data came from: the offset of its first
// hexadecimal digit (the run of characters read before it, delimiters and
// other bytes that Xlib passes over, is not part of it) and the offset
// just past the delimiter that ended it. For "static short" data a value
// gives two bytes of the picture (one at the end of a padded row).
struct StandardValuePlace {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct StandardPlaces {
    // Where the reading of the values starts: just after the array
    // declaration's line (npos when the reading stops before).
    std::size_t dataStart = static_cast<std::size_t>(-1);
    // Every value read, in order (the refused one, if any, left out).
    std::vector<StandardValuePlace> values;
};

// Reads `bytes` as Xlib's XReadBitmapFileData reads a file holding them,
// with the same outcome that readStandardXbm gives through libX11: the
// same refusals, worded alike, at the same offsets. Given `places`, fills
// it with where the data's values came from. A stop requested through
// `progress` ends it in WorkCancelled.
StandardReading readXbmAsXlib(std::string_view bytes, StandardPlaces *places = nullptr,
                              const WorkProgress &progress = WorkProgress::none());

// The wording of a refusal: what readXbmAsXlib gives for `bytes` when it
// refuses them for a reason it can place, or nothing when it does not.
// The reading through libX11 words Xlib's refusals with it.
struct XlibRefusal {
    std::size_t offset = 0;
    std::string reason;
    StandardRefusal refusal = StandardRefusal::Other;
    RefusalWords words;
};
std::optional<XlibRefusal> xlibRefusal(std::string_view bytes);

// Xlib counts the bytes of the picture in a 32-bit int: for a declared
// size of 2 GiB or more its count goes negative or wraps, and it reads
// none of the data or too little, yet reports success with that size.
// Whether its count holds for this size.
bool xlibCountHolds(unsigned width, unsigned height);
// The wording of a size refused before reading (it needs `allocation`
// bytes, more than the text holds or than Xlib's count takes), and of one
// whose count does not hold.
RefusalWords xlibSizeRefusal(std::uint64_t allocation);
RefusalWords xlibCountRefusal(unsigned width, unsigned height);

} // namespace quiventa
