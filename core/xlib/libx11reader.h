// The reference reading of XBM bytes through libX11 itself, which reads a
// bitmap file without a display connection: Xlib's XReadBitmapFileData,
// for a user who compares (quiventa-check --standard-reader xlib) and for
// the tests that hold the reading made here (xlibreading.h) to it. Built
// on Xlib's headers; libX11 itself is loaded at run time, when the first
// file is read this way, so that nothing else needs X.
#pragma once

#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
#include <string_view>

namespace quiventa {

// Reads `bytes` as an XBM file with XReadBitmapFileData. The bytes are
// handed to Xlib through an anonymous in-memory file, so that what Xlib
// reads is exactly what was checked (a file that changes meanwhile cannot
// give two readings) and no path is opened twice. Xlib's refusals are
// worded as readXbmAsXlib words them.
//
// A stop requested through `progress` while Xlib reads empties the
// in-memory file, so that Xlib comes to its end at once; the reading then
// ends in WorkCancelled.
StandardReading readXbmWithLibX11(std::string_view bytes,
                                  const WorkProgress &progress = WorkProgress::none());

// The same reading in a helper process of its own, while the caller goes
// on with other work. glibc's getc, which Xlib reads with, takes the stdio
// lock on every character once a process has had a second thread; the
// helper is forked while this process has only one, and Xlib reads there
// the file itself, when the caller holds it open, or else from a pipe that
// a second helper fills, so no thread is ever started.
// In a process that has (had) threads, where fork fails, or where the
// helper could not read (libX11 not loaded there), finish() reads in the
// caller's thread instead, as readXbmWithLibX11 does.
class LibX11Reader {
public:
    LibX11Reader() = default;
    ~LibX11Reader();
    LibX11Reader(const LibX11Reader &) = delete;
    LibX11Reader &operator=(const LibX11Reader &) = delete;

    // Hands `bytes` to the reader; they must stay valid until finish().
    // Given `file`, a descriptor of the regular file whose whole content
    // `bytes` are, Xlib reads that file (the same device and inode, opened
    // again through /proc/self/fd) rather than a copy of the bytes through
    // a pipe; the caller tells a file changed meanwhile, as for any reading
    // of it. Returns whether a helper process reads them.
    bool begin(std::string_view bytes, int file = -1);
    // The reading, the same as readXbmWithLibX11(bytes) gives; waits for it.
    StandardReading finish();

private:
    std::string_view bytes_;
    int pid_ = -1;
    // Memory shared with the helper, where it leaves its reading.
    void *result_ = nullptr;
    std::size_t resultSize_ = 0;
};

} // namespace quiventa
