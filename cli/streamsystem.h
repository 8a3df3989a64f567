// What each system's streams file (streams_posix.cpp, streams_windows.cpp)
// gives the shared part, streams.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace quiventa {

// Standard input's descriptor: 0 on both systems (Windows' C run-time
// gives it the same number, read in binary mode, see main_windows.cpp).
constexpr int kStandardInput = 0;

// Writes all `size` bytes to standard output (1) or standard error (2),
// whose stdio buffers the caller has flushed; false with errno set when
// it cannot (EPIPE for a closed pipe).
bool writeStandardBytes(int stream, const void *data, std::size_t size);

// Where the last name of `path` starts: after its last folder separator.
std::size_t nameStartOf(const std::string &path);

} // namespace quiventa
