// A regular file mapped into memory for one check or render: no copy of
// its bytes.
//
// A file that another program changes while it is read gives a verdict on
// bytes it no longer holds. The file's stamp (its identity, size and
// modification time) is kept from the moment it is opened, and
// changedSinceOpened() tells whether it is still the same, as every reading
// of a file tells (see core/text/textfile.h). A mapped file cut short while it
// is read raises SIGBUS on the bytes that are gone; quiventa-check then
// ends with a message and status 2 rather than by the signal (see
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
    // The descriptor of the open file whose whole content bytes() are: -1
    // when none is open or the bytes were read rather than mapped (a file
    // that reports no size, such as /proc/cpuinfo, may give other bytes on
    // a second reading). It stays open until the MappedFile goes.
    int descriptor() const { return mapped_ ? file_->descriptor : -1; }
    // Unmaps the file early, once nothing reads it any more; the file
    // stays open for changedSinceOpened().
    void unmap();
    // Gives the pages read so far (before `end`) back to the system while
    // the mapping stays: they are the page cache's, and a later read maps
    // them again. A check that has read the whole file once then holds its
    // pictures beside the file, not beside every page of it.
    void releaseReadPages(std::size_t end = static_cast<std::size_t>(-1));
    // The file's text, as textAsPastedView gives it: the bytes themselves
    // when they are their own text; otherwise the text made into
    // `storage` a piece at a time, each piece's pages given back once it
    // is made, so that the file and its text are not both held.
    std::string_view text(std::string &storage);
    // Whether the file opened now has another size or modification time,
    // or its name now names another file or none.
    bool changedSinceOpened() const;

private:
    void close();
    // Maps the open file_ (the system's own part): false where it cannot be
    // mapped (an empty file, one that reports no size, a file system that
    // cannot map), and then the file is read to its end instead.
    bool map();
    std::string path_;
    std::optional<OpenedFile> file_;
    const char *data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    void *mapping_ = nullptr; // Windows: the file-mapping object of the view
    std::string fallback_;    // where mapping is not possible
};

// From here on, a SIGBUS (a mapped file that shrank) in this thread ends
// the program with "quiventa-check: PATH changed while it was read" and
// status 2. `path` must live as long as the thread reads the file.
void guardAgainstShrinking(const std::string &path);

} // namespace quiventa
