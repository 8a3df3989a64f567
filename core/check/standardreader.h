// The reference reading of XBM bytes through Xlib, which reads a bitmap
// file without a display connection. Part of the check's library
// (quiventa_check), which needs Xlib's headers only: libX11 itself is loaded
// when the first file is checked, so the core and its start need no X.
#pragma once

#include "core/check/standardreading.h"

#include <string_view>

namespace quiventa {

// Reads `bytes` as an XBM file with XReadBitmapFileData. The bytes are
// handed to Xlib through an anonymous in-memory file, so that what Xlib
// reads is exactly what was checked (a file that changes meanwhile cannot
// give two readings) and no path is opened twice.
StandardReading readStandardXbm(std::string_view bytes);

} // namespace quiventa
