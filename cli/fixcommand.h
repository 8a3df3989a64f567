// quiventa-check --fix and --diff: the fixed text of a file, and the
// picture of where the printing product's reading differs from a
// standard reader's.
#pragma once

#include "core/work/workprogress.h"

#include <string>
#include <vector>

namespace quiventa {

// Writes to `out` ("-" for standard output) the fixed XBM text of `file`
// ("-" for standard input): 0 when written, 2 when there is none (the
// reason on standard error, a file that changed while it was read
// included), 73 when it cannot be written. `reading` follows the reading
// of `file` (the tests change the file there).
// --fix --in-place FILE...: each XBM file that does not print as a
// standard reader shows it replaced by its fixed text, through the safe
// writer (its permissions and links kept); one that does is left as it is.
// The worst status of the files: 0, 2 for one that cannot be read or
// fixed, 73 for one that cannot be written.
int runFixInPlace(const std::vector<std::string> &files);

int runFix(const std::string &out, const std::string &file,
           const WorkProgress &reading = WorkProgress::none());

// Writes the difference picture of `file` as PNG to `out`: 0 when no
// pixel differs, 1 when some do, 2 when there is none (the standard
// reader refuses the file) or it cannot be read (or changed while it was
// read), 73 when it cannot be written.
int runDiff(const std::string &out, const std::string &file,
            const WorkProgress &reading = WorkProgress::none());

// Says on standard error that this build cannot do `what` (a picture
// option, where the build has no libpng and libnetpbm) and gives the
// status for it, 69.
int pictureOptionUnavailable(const std::string &what);

} // namespace quiventa
