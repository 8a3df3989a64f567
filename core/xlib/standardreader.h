// The reference reading of XBM bytes through Xlib, which reads a bitmap
// file without a display connection. In a library of its own
// (quiventa_xlib, built on Xlib's headers; libX11 itself is loaded at run
// time, when the first file is checked), so that the core needs no X.
#pragma once

#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <string_view>

namespace quiventa {

// Reads `bytes` as an XBM file with XReadBitmapFileData. The bytes are
// handed to Xlib through an anonymous in-memory file, so that what Xlib
// reads is exactly what was checked (a file that changes meanwhile cannot
// give two readings) and no path is opened twice.
//
// A stop requested through `progress` while Xlib reads empties the
// in-memory file, so that Xlib comes to its end at once; the reading then
// ends in WorkCancelled.
StandardReading readStandardXbm(std::string_view bytes,
                                const WorkProgress &progress = WorkProgress::none());

} // namespace quiventa
