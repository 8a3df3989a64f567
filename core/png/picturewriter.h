// Writing a Picture as PBM (unpainted pixels white) or PNG (unpainted
// pixels transparent, through libpng).
#pragma once

#include "core/picture/picture.h"

#include <optional>
#include <string>

namespace quiventa {

enum class PictureFormat { Pbm, Png };

// The format that a file name's extension asks for (.pbm or .png, any
// case), or nothing for another name.
std::optional<PictureFormat> pictureFormatForPath(const std::string &path);

// The whole file in memory, e.g. for a clipboard. An empty picture gives
// a valid image of its size only in PBM (0 x 0); PNG needs at least one
// pixel, so check empty() first.
std::string encodePicture(const Picture &picture, PictureFormat format);

// Writes the picture to `path` through a temporary file beside it that is
// renamed over `path` only when it is complete, so that a failure leaves
// no partial file. Returns the reason of a failure (naming the file).
std::optional<std::string> savePicture(const Picture &picture, const std::string &path,
                                       PictureFormat format);

} // namespace quiventa
