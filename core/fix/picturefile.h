// The fixed XBM text of a file of any kind the fix takes: an XBM text, or
// a PNG, PBM, PGM or PPM picture.
#pragma once

#include "core/fix/fixtext.h"
#include "core/fix/inputkind.h"

#include <functional>
#include <optional>
#include <string_view>

namespace quiventa {

// The picture of a PNG or PNM file, refused beyond the pen's reach: on
// failure nothing, with the reason in English, or as a text to word.
std::optional<Bitmap> readPictureFile(std::string_view bytes, std::string &error);
std::optional<Bitmap> readPictureFile(std::string_view bytes, TemplateText &error);

// The fix of a file, ready to be written as it is made: for a picture, its
// bitmap and the name its text gives it; for an XBM text (or a text that
// starts as a PBM, PGM or PPM file does but is none), the fixed text.
struct FileFix {
    std::optional<Bitmap> picture;
    std::string name;
    // The XBM text's fix, or why there is none (for a picture too).
    FixedText fixed;
    bool ok() const { return picture.has_value() || fixed.ok(); }
};
FileFix fixFile(std::string_view bytes, std::string_view stem);

// Gives the fixed text of a fix that is ok() to `put`, in order: a
// picture's text in pieces as it is made (writeXbmText), on several cores
// for a large one, without reading it back; an XBM text's whole. Stops
// and returns false as soon as `put` does.
bool writeFixedText(const FileFix &fix, const std::function<bool(std::string_view)> &put);

// The fixed text of the bytes: fixXbmBytes for XBM, xbmTextForBitmap for
// a picture. `stem` names the picture when the file does not.
FixedText fixFileBytes(std::string_view bytes, std::string_view stem);

} // namespace quiventa
