// Where quiventa-check reads a FILE and writes an OUT: "-" is standard
// input or standard output, any other name a file.
#pragma once

#include "core/text/textfile.h"

#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// The bytes of FILE, "-" for all of standard input (at most
// kMaxTextBytes, as for a file).
struct InputBytes {
    std::string bytes;
    // The reason, naming the file, when it could not be read.
    std::optional<std::string> error;
    // The same without the name, e.g. "it is a folder".
    std::string reason;
};
InputBytes readInput(const std::string &path);

// FILE's name without its folders and its last extension ("stdin" for
// "-"), for the name of the picture in a text made of it.
std::string nameStem(const std::string &path);

// Writes `bytes` to OUT: "-" writes standard output (a write error, a
// full disk or a closed pipe, is an error); a file goes through the safe
// writer, whole or not at all, and never over `input`, the FILE it is made
// of. Returns the reason of a failure, naming where.
std::optional<std::string> writeOutput(const std::string &out, std::string_view bytes,
                                       const std::string &input);

} // namespace quiventa
