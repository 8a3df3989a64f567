// The picture that "Draw Image" paints for a text.
#pragma once

#include "core/memory/readpages.h"
#include "core/picture/picture.h"
#include "core/xbm/xbmreader.h"

#include <string_view>

namespace quiventa {

// What drawDigits paints for `image`, from the pen at (0, 0).
Picture paintPicture(const XbmDigits &image);

// The same for the text as parseXbmText reads it, decoded straight to the
// picture's rows without a digit string: the same pixels as
// paintPicture(parseXbmText(text)), in a fraction of the time.
// `pages` hears of the text's pages as they are decoded.
Picture renderXbmText(std::string_view text, const memory::ReadPages *pages = nullptr);

// The picture of a file's bytes: the same as renderXbmText(textAsPasted(
// bytes)), without building the text of the whole file.
Picture renderXbmFile(std::string_view bytes);

} // namespace quiventa
