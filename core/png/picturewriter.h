// Writing a Picture as PBM (unpainted pixels white) or PNG (unpainted
// pixels transparent, through libpng).
#pragma once

#include "core/files/safewriter.h"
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

// Writes the picture to `path` through writeFileSafely: complete or not at
// all, never over one of `options.inputs`. Returns why it failed.
std::optional<WriteError> savePicture(const Picture &picture, const std::string &path,
                                      PictureFormat format, const SafeWriteOptions &options = {});

} // namespace quiventa
