// The fixed XBM text of a file of any kind the fix takes: an XBM text, or
// a PNG, PBM, PGM or PPM picture.
#pragma once

#include "core/fix/fixtext.h"

#include <optional>
#include <string_view>

namespace quiventa {

enum class InputKind { Xbm, Png, Pnm };

// What the bytes are, by their first bytes: PNG's signature, "P1" to
// "P6", else XBM text.
InputKind inputKindOf(std::string_view bytes);

// The picture of a PNG or PNM file, refused beyond the pen's reach.
std::optional<Bitmap> readPictureFile(std::string_view bytes, std::string &error);

// The fixed text of the bytes: fixXbmBytes for XBM, xbmTextForBitmap for
// a picture. `stem` names the picture when the file does not.
FixedText fixFileBytes(std::string_view bytes, std::string_view stem);

} // namespace quiventa
