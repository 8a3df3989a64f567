// A PNG picture read through libpng as black and white pixels.
#pragma once

#include "core/picture/bitmap.h"

#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// Whether the bytes start with the PNG signature.
bool looksLikePng(std::string_view bytes);

// The pixels of a PNG file: a pixel is black when it is at least half
// opaque (alpha of 128 or more of 255) and dark (luma 0.299 R + 0.587 G +
// 0.114 B below half of full scale); every other pixel, transparent or
// light, is white. A picture wider than `maxWidth` or taller than
// `maxHeight` is refused before its pixels are decoded. On failure,
// nothing, with the reason in `error`.
std::optional<Bitmap> readPngBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    std::string &error);

} // namespace quiventa
