// The check's comparison of pixels: the rules' picture against the standard
// reader's, row by row, and its records.
#pragma once

#include "core/check/checkrecords.h"
#include "core/picture/picture.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace quiventa::checking {

// The pixels of the rules' picture against the standard reader's inside
// the declared rectangle, and the black pixels outside it.
struct PixelComparison {
    std::uint64_t differing = 0, unpainted = 0, blackOutside = 0, blackPadding = 0;
    int firstDifferX = -1, firstDifferY = -1;
    int firstPaddingX = -1, firstPaddingY = -1;
    int firstOutsideX = -1, firstOutsideY = -1;
};

PixelComparison comparePixels(const Picture &picture, const StandardReading &standard,
                              int rowPixels);

// The records of the pixels and the rows, and of the standard reader's
// refusal.
void comparePicture(const CheckReport &report, const PixelComparison &pixels, std::size_t rowBytes,
                    const std::function<std::size_t(int, int)> &entryOf, bool paddingByEntry,
                    bool nothingPainted, RecordList &records);

} // namespace quiventa::checking
