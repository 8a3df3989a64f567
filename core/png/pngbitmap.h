// A PNG picture read through libpng, row by row, as black and white
// pixels.
#pragma once

#include "core/picture/bitmap.h"
#include "core/text/messagetemplate.h"

#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// The pixels of a PNG file, by its stored sample values: a pixel is black
// when it is at least half opaque (2 alpha >= full scale: 128 or more of
// 255) and dark (2 luma < full scale, luma 0.299 R + 0.587 G + 0.114 B;
// grey is its own luma), full scale being 255 for 1- to 8-bit samples
// (scaled up to 8 bits) and 65535 for 16-bit ones. No gamma is applied: a
// gAMA chunk does not change the pixels, and the same colour in 8 and 16
// bits gives the same pixel. A palette's colours and a tRNS chunk's
// transparency count as the colours and the alpha they stand for. A
// picture wider than `maxWidth` or taller than `maxHeight` is refused by
// its header. The rows are read one at a time into the bitmap, which grows
// with them: a header that claims more rows than the data holds fails
// where the data ends, having taken memory for the rows read only. On
// failure, nothing, with the reason in `error` (its templates marked
// QUIVENTA_NOOP, context "FileMessage"; libpng's own words as they are).
std::optional<Bitmap> readPngBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    TemplateText &error);

} // namespace quiventa
