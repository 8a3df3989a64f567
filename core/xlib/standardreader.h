// The reference reading of XBM bytes through Xlib, which reads a bitmap
// file without a display connection. In a library of its own
// (quiventa_xlib, built on Xlib's headers; libX11 itself is loaded at run
// time, when the first file is checked), so that the core needs no X.
#pragma once

#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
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

// The same reading in a helper process of its own, while the caller goes
// on with other work. glibc's getc, which Xlib reads with, takes the stdio
// lock on every character once a process has had a second thread; the
// helper is forked while this process has only one, and Xlib reads there
// the file itself, when the caller holds it open, or else from a pipe that
// a second helper fills, so no thread is ever started.
// In a process that has (had) threads, where fork fails, or where the
// helper could not read (libX11 not loaded there), finish() reads in the
// caller's thread instead, as readStandardXbm does.
class StandardReader {
public:
    StandardReader() = default;
    ~StandardReader();
    StandardReader(const StandardReader &) = delete;
    StandardReader &operator=(const StandardReader &) = delete;

    // Hands `bytes` to the reader; they must stay valid until finish().
    // Given `file`, a descriptor of the regular file whose whole content
    // `bytes` are, Xlib reads that file (the same device and inode, opened
    // again through /proc/self/fd) rather than a copy of the bytes through
    // a pipe; the caller tells a file changed meanwhile, as for any reading
    // of it. Returns whether a helper process reads them.
    bool begin(std::string_view bytes, int file = -1);
    // The reading, the same as readStandardXbm(bytes) gives; waits for it.
    StandardReading finish();

private:
    std::string_view bytes_;
    int pid_ = -1;
    // Memory shared with the helper, where it leaves its reading.
    void *result_ = nullptr;
    std::size_t resultSize_ = 0;
};

} // namespace quiventa
