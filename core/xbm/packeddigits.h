// A decoded image kept in half the room: the reader's digits (0-9 and A-F,
// two per decoded byte) held as the bytes they spell. The window keeps the
// picture it drew this way for Save and Copy; unpacked, it is the same
// XbmDigits again.
#pragma once

#include "core/xbm/xbmreader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quiventa {

struct PackedDigits {
    std::int32_t width = 0;
    // Byte i holds digits 2i (high half) and 2i + 1 (low half).
    std::string bytes;

    bool empty() const { return bytes.empty(); }
    std::size_t digitCount() const { return 2 * bytes.size(); }
};

// `image` must hold the reader's digits only, an even number of them.
PackedDigits packDigits(const XbmDigits &image);
XbmDigits unpackDigits(const PackedDigits &packed);

} // namespace quiventa
