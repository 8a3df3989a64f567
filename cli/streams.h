// Where quiventa-check reads a FILE and writes an OUT: "-" is standard
// input or standard output, any other name a file.
#pragma once

#include "core/files/safewriter.h"
#include "core/text/textfile.h"
#include "core/work/workprogress.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// The bytes of FILE, "-" for all of standard input (at most
// kMaxTextBytes, as for a file), read as every file is read (see
// readFileBytes): a file that changed while it was read, standard input
// redirected from one included, is an error.
struct InputBytes {
    std::string bytes;
    // The reason, naming the file, in the user's language, when it could
    // not be read.
    std::optional<std::string> error;
    // The same as data.
    std::optional<FileError> readError;
};
// `progress` follows the reading (the tests change the file there).
InputBytes readInput(const std::string &path, const WorkProgress &progress = WorkProgress::none());

// The standard stream that OUT names: 1 for "-", /dev/stdout and the
// other names of descriptor 1, 2 for /dev/stderr and descriptor 2's; -1
// for any other name, a file.
int standardStreamFor(const std::string &out);

// What the safe writer must not replace when it writes what is made of
// FILE: FILE itself, or the file standard input reads when FILE is "-".
SafeWriteOptions writeOptionsFor(const std::string &input);

// FILE's name without its folders and its last extension ("stdin" for
// "-"), for the name of the picture in a text made of it.
std::string nameStem(const std::string &path);

// Writes `bytes` to OUT: "-" and /dev/stdout write standard output,
// /dev/stderr standard error (a write error, a full disk or a closed
// pipe, is an error); a file goes through the safe
// writer, whole or not at all, and never over `input`, the FILE it is made
// of. Returns the reason of a failure, naming where.
std::optional<std::string> writeOutput(const std::string &out, std::string_view bytes,
                                       const std::string &input);

// The same for content written as it is made: `produce` gives its bytes
// in order to the function it is handed, which returns false once they
// cannot be written, and returns false when it could not make them all.
// A file is still written whole or not at all.
using Produce = std::function<bool(const std::function<bool(std::string_view)> &)>;
std::optional<std::string> writeOutput(const std::string &out, const Produce &produce,
                                       const std::string &input);

} // namespace quiventa
