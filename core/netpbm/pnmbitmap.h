// A PBM, PGM or PPM picture read through libnetpbm as black and white
// pixels.
#pragma once

#include "core/picture/bitmap.h"
#include "core/text/messagetemplate.h"

#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// The pixels of the file's first picture: a pixel is black when it is
// dark (luma 0.299 R + 0.587 G + 0.114 B below half of the file's
// maximum value; a PBM's black pixels are black), else white. A picture
// wider than `maxWidth` or taller than `maxHeight` is refused by its
// header. The rows are read one at a time (pnm_readpnmrow) into the
// bitmap, which grows with them: a header that claims more rows than the
// data holds fails where the data ends, having taken memory for the rows
// read only. On failure, nothing, with the reason in `error` (its templates
// marked QUIVENTA_NOOP, context "FileMessage"; libnetpbm's own words as
// they are).
// libnetpbm keeps its error handling in globals: calls are taken one at a
// time.
std::optional<Bitmap> readPnmBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    TemplateText &error);

} // namespace quiventa
