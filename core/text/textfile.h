// Reading an XBM file into the text that a paste of it gives.
//
// Only regular files are read: a FIFO, a device (/dev/zero), a socket or a
// folder is refused before anything is read, and so is a regular file
// larger than kMaxTextBytes. Every reading of a file, by the window and by
// quiventa-check alike, opens it once, reads it once to its end (a file
// that reports a size of 0, as /proc's do, too) and compares the file's
// identity, size and modification time from before the reading with those
// after it: a file that changed meanwhile is refused (Kind::Changed), as
// its bytes may be of neither version.
#pragma once

#include "core/text/messagetemplate.h"
#include "core/text/textlimit.h"
#include "core/work/workprogress.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quiventa {

// Why a file could not be read.
struct FileError {
    enum class Kind {
        Missing,        // no such file (or a path through something else)
        NoPermission,   // not allowed to open it
        Folder,         // a folder, not a file
        NotRegularFile, // a FIFO, a device or a socket
        TooLarge,       // more than kMaxTextBytes
        Changed,        // it changed while it was read
        ReadFailed,     // any other error of the system, see `reason`
    };
    Kind kind = Kind::ReadFailed;
    // The path as it was given.
    std::string path;
    // The reason in a few words, without the path, e.g. "it is a folder";
    // for ReadFailed the system's description of the error.
    std::string reason;
    // The same as its template and arguments, for a front end that words
    // it in the user's language (the templates are marked QUIVENTA_NOOP,
    // context "FileMessage"; the system's words are kept as they are).
    TemplateText reasonWording;

    // "Cannot open PATH: REASON", the text a message names the file with.
    std::string message() const;
};

// The reason of a FileError of Kind::Changed.
inline constexpr char kChangedWhileRead[] =
    QUIVENTA_NOOP("FileMessage", "it changed while it was read");
// The reason of a reading stopped for want of memory.
inline constexpr char kNotEnoughMemory[] = QUIVENTA_NOOP("FileMessage", "not enough memory");

// A FileError whose reason is `reason` (a template of "FileMessage" or the
// system's words) with its arguments.
FileError fileErrorFor(FileError::Kind kind, const std::string &path, TemplateText reason);

// Which file is open (device and inode), its size and modification time,
// taken when it is opened; taken again after the reading, it tells whether
// the file changed meanwhile.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
};
// The stamp of the file open on `descriptor`; nothing when fstat fails.
std::optional<FileStamp> stampOf(int descriptor);
// Whether the file open on `descriptor`, stamped `opened`, now has another
// size or modification time, or `path` (when not empty) now names another
// file or none.
bool changedSince(int descriptor, const FileStamp &opened, const std::string &path);

// A file's bytes in a buffer of their own, which is not zero-filled first:
// a large file is read straight into it.
class FileBytes {
public:
    std::string_view view() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    friend struct FileBytesAccess;
    struct Free {
        void operator()(char *p) const;
    };
    std::unique_ptr<char[], Free> data_;
    std::size_t size_ = 0;
};

struct FileRead {
    FileBytes bytes; // empty when there is an error
    std::optional<FileError> error;
};

// The file's bytes, at most `limit` of them; a file that is larger (as it
// is opened, or as it grows while it is read) is refused as TooLarge, one
// that changed while it was read as Changed. `progress` learns how many of
// the bytes have been read, and can stop the reading (WorkCancelled)
// between two pieces of a few megabytes.
FileRead readFileBytes(const std::string &path, std::size_t limit = kMaxTextBytes,
                       const WorkProgress &progress = WorkProgress::none());

// The same reading of a descriptor opened by someone else, such as
// standard input, from where it stands to its end. `name` is the name its
// errors give. A regular file is stamped before and after, as in
// readFileBytes (its name is not looked at); a pipe or a terminal is read
// as it comes.
FileRead readOpenedBytes(int descriptor, const std::string &name, std::size_t limit = kMaxTextBytes,
                         const WorkProgress &progress = WorkProgress::none());

// A regular file within the limit, opened for reading (O_NONBLOCK,
// O_CLOEXEC) for a reader of its own, such as a mapping; refused as
// readFileBytes refuses it. The descriptor is closed with the object.
struct OpenedFile {
    OpenedFile() = default;
    OpenedFile(OpenedFile &&other) noexcept;
    OpenedFile &operator=(OpenedFile &&) = delete;
    ~OpenedFile();
    int descriptor = -1;
    std::size_t size = 0; // as it was when opened
    FileStamp stamp;      // as it was when opened
    std::optional<FileError> error;
};
OpenedFile openRegularFile(const std::string &path, std::size_t limit = kMaxTextBytes);

// The file's text as textAsPasted gives it.
struct TextFile {
    std::string text;
    // The file's bytes where they are not the text itself (line ends other
    // than CR LF, a byte-order mark, bytes that are not UTF-8): what the
    // standard reader reads and a check's places refer to. Empty when the
    // text is the bytes.
    std::string bytes;
    std::optional<FileError> error;
};
// Reading takes the first nine tenths of `progress`, the conversion the rest.
TextFile readTextFile(const std::string &path, const WorkProgress &progress = WorkProgress::none());

} // namespace quiventa
