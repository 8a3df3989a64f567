// The XBM layout of xbmlayout.h written from a bitmap: as one
// text (xbmTextOf) or in pieces as it is made, for a picture whose text
// goes straight to its file. Every entry takes a fixed number of bytes at a
// place known from its index, so a large text is made on several cores,
// each making its own lines, and given on in order.
#pragma once

#include "core/check/xbmlayout.h"

#include <functional>
#include <string_view>

namespace quiventa {

// The size in bytes of xbmTextOf(bitmap, name, lineEnd).
std::size_t xbmTextSize(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd);

// Gives the bytes of xbmTextOf(bitmap, name, lineEnd) to `put` in order,
// in pieces of at most a few megabytes. Stops and returns false as soon as
// `put` does. Pieces of a large text are made by threads started and
// joined within the call.
bool writeXbmText(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd,
                  const std::function<bool(std::string_view)> &put);

} // namespace quiventa
