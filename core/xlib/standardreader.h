// The standard reading of XBM bytes, which the check, the fix and the
// command line compare the printing product's reading with: by default
// the reading made here (readXbmAsXlib, xlibreading.h), which follows
// Xlib's XReadBitmapFileData rule by rule and needs neither libX11 nor a
// second process; on request libX11's own (libx11reader.h), where it was
// built in, for a user who compares the two.
#pragma once

#include "core/memory/readpages.h"
#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace quiventa {

enum class StandardReaderKind {
    Own,  // readXbmAsXlib
    Xlib, // libX11's XReadBitmapFileData
};

// The reader that readStandardXbm and StandardReader use, for the whole
// process: Own unless set otherwise (before the first reading, by the
// command line). Setting Xlib where it was not built in leaves Own and
// returns false.
bool setStandardReaderKind(StandardReaderKind kind);
StandardReaderKind standardReaderKind();
// Whether this build can read through libX11 (not on Windows).
bool libX11ReaderBuiltIn();

// Reads `bytes` as an XBM file with the chosen reader. A stop requested
// through `progress` ends the reading in WorkCancelled.
StandardReading readStandardXbm(std::string_view bytes,
                                const WorkProgress &progress = WorkProgress::none());

// The same reading while the caller goes on with other work: a large text
// is read on a thread of its own (by libX11, in a helper process; see
// LibX11Reader).
class StandardReader {
public:
    StandardReader();
    ~StandardReader();
    StandardReader(const StandardReader &) = delete;
    StandardReader &operator=(const StandardReader &) = delete;

    // Hands `bytes` to the reader; they must stay valid until finish().
    // `file`, a descriptor of the regular file whose whole content `bytes`
    // are, lets libX11's helper read that file itself; `pages` hears of the
    // pages the reading on a thread has read. Returns whether the
    // reading goes on beside the caller (a thread or a helper process).
    bool begin(std::string_view bytes, int file = -1, const memory::ReadPages *pages = nullptr);
    // The reading, the same as readStandardXbm(bytes) gives; waits for it.
    StandardReading finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quiventa
