// How Xlib's XReadBitmapFileData reads the lines before an XBM file's data,
// followed step by step: which #define lines set the width and the height,
// and how many bytes it then asks malloc for. Known before Xlib is called,
// this keeps a file of a few bytes that declares gigabytes from making
// Xlib allocate them (it finds the data missing only afterwards).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quiventa {

// The bytes Xlib allocates for the picture when it reaches the array
// declaration of `bytes`, or nothing when it stops before (no declaration,
// a line too long, no width or height). Computed in 64 bits, as the
// allocation is; Xlib's own count of the bytes is narrower.
std::optional<std::uint64_t> xlibAllocation(std::string_view bytes);

} // namespace quiventa
