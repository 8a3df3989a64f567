// What kind of file the fix is given, told by its first bytes alone: no
// picture library is needed for that, so that a build without them still
// tells a picture it cannot read from an XBM text.
#pragma once

#include <string_view>

namespace quiventa {

enum class InputKind { Xbm, Png, Pnm };

// What the bytes are, by their first bytes: PNG's signature, "P1" to
// "P6" (as core/png and core/netpbm take them), else XBM text.
InputKind inputKindOf(std::string_view bytes);

} // namespace quiventa
