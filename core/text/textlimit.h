// The largest text the program takes in, from a paste, a file, a drop or
// the command line alike.
#pragma once

#include <cstddef>

namespace quiventa {

// 1 GiB. A file larger than this is refused before anything of it is read;
// the text box is not meant to hold more either.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

} // namespace quiventa
