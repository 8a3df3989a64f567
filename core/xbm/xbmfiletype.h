// Whether a file is XBM text by its content, for files whose name has no
// .xbm or .bm extension (the X11 bitmaps, many files in the wild).
#pragma once

#include <cstddef>
#include <string_view>

namespace quiventa {

// How many of a file's first bytes startsAsXbmText needs at most.
inline constexpr std::size_t kXbmHeadBytes = 256;

// True when `head`, a file's first bytes, starts as XBM text does: a first
// line "#define NAME_width N" (or "#define width N"), after an optional
// UTF-8 byte-order mark and blanks.
bool startsAsXbmText(std::string_view head);

} // namespace quiventa
