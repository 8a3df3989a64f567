// A regular file mapped into memory for one render: no copy of its bytes.
//
// A mapped file that is cut short by another program while it is read
// would raise SIGBUS on the bytes that are gone; quiventa-check then ends
// with a message and status 2 rather than with the signal (see
// guardAgainstShrinking). The window reads files with readFileBytes.
#pragma once

#include "core/text/textfile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile();

    // Maps the file, refused as readFileBytes refuses it.
    std::optional<FileError> open(const std::string &path);
    std::string_view bytes() const { return {data_, size_}; }
    // Unmaps the file early, once nothing reads it any more.
    void close();

private:
    const char *data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::string fallback_; // where mapping is not possible
};

// From here on, a SIGBUS (a mapped file that shrank) ends the program with
// "quiventa-check: PATH changed while it was read" and status 2.
void guardAgainstShrinking(const std::string &path);

} // namespace quiventa
