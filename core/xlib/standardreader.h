// The reference reading of XBM bytes through Xlib, which reads a bitmap
// file without a display connection. In a library of its own
// (quiventa_xlib, built on Xlib's headers; libX11 itself is loaded at run
// time, when the first file is checked), so that the core needs no X.
#pragma once

#include "core/xlib/standardreading.h"

#include <string_view>

namespace quiventa {

// Reads `bytes` as an XBM file with XReadBitmapFileData. The bytes are
// handed to Xlib through an anonymous in-memory file, so that what Xlib
// reads is exactly what was checked (a file that changes meanwhile cannot
// give two readings) and no path is opened twice.
StandardReading readStandardXbm(std::string_view bytes);

// The same reading in a helper process of its own, while the caller goes
// on with other work. glibc's getc, which Xlib reads with, takes the stdio
// lock on every character once a process has had a second thread; the
// helper is forked while this process still has only one, so Xlib reads
// there unlocked whatever threads this one starts afterwards. Created
// before the bytes are read (the helper then shares none of them); in a
// process that already has threads, or where fork fails, the reading is
// done in the caller's thread by finish() instead, as readStandardXbm does.
class StandardReader {
public:
    StandardReader();
    ~StandardReader();
    StandardReader(const StandardReader &) = delete;
    StandardReader &operator=(const StandardReader &) = delete;

    // Whether a helper process reads (false: finish() reads in-process).
    bool inHelper() const { return pid_ > 0; }

    // Hands `bytes` to the reader; they must stay valid until finish().
    void begin(std::string_view bytes);
    // The reading, the same as readStandardXbm(bytes) gives; waits for it.
    StandardReading finish();

private:
    struct Feeder;
    std::string_view bytes_;
    int pid_ = -1;
    int dataFd_ = -1;   // the helper's input, written by the feeder
    int resultFd_ = -1; // its reading
    Feeder *feeder_ = nullptr;
    bool begun_ = false;
};

} // namespace quiventa
