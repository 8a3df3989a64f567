#include "textfile.h"

#include "core/text/pastedtext.h"
#include "core/text/systemwords.h"
#include "core/text/textlimit.h"
#include "core/text/textstorage.h"
#include "core/text/widename.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quiventa {
namespace {

#if defined(_WIN32)
// Windows has neither O_NONBLOCK nor O_CLOEXEC; its files are opened
// binary so that no CR is taken away.
constexpr int kOpenFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
// Names are the bytes of their UTF-16 (widename.h), opened through the
// wide calls: every name, whatever the system's code page.
std::wstring wide(const std::string &path) {
    const std::u16string name = wideNameOfBytes(path);
    return std::wstring(name.begin(), name.end());
}
int openFile(const std::string &path) { return ::_wopen(wide(path).c_str(), kOpenFlags); }
long long readSome(int fd, char *buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
}
int closeFile(int fd) { return ::_close(fd); }
using StatBuffer = struct ::_stat64;
int statOpened(int fd, StatBuffer &st) { return ::_fstat64(fd, &st); }
int statPath(const std::string &path, StatBuffer &st) {
    return ::_wstat64(wide(path).c_str(), &st);
}
bool isFolder(const StatBuffer &st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
bool isRegular(const StatBuffer &st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
#else
// O_NONBLOCK: opening a FIFO that has no writer must not wait for one (it
// is refused right after). O_CLOEXEC: a program started meanwhile does not
// inherit the descriptor.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
int openFile(const std::string &path) { return ::open(path.c_str(), kOpenFlags); }
long long readSome(int fd, char *buffer, std::size_t size) { return ::read(fd, buffer, size); }
int closeFile(int fd) { return ::close(fd); }
using StatBuffer = struct ::stat;
int statOpened(int fd, StatBuffer &st) { return ::fstat(fd, &st); }
int statPath(const std::string &path, StatBuffer &st) { return ::stat(path.c_str(), &st); }
bool isFolder(const StatBuffer &st) { return S_ISDIR(st.st_mode); }
bool isRegular(const StatBuffer &st) { return S_ISREG(st.st_mode); }
#endif

constexpr char kFolder[] = QUIVENTA_NOOP("FileMessage", "it is a folder, not a file");
constexpr char kNotRegular[] =
    QUIVENTA_NOOP("FileMessage", "it is not a regular file (a device, a FIFO or a socket)");

FileError errorFor(FileError::Kind kind, const std::string &path, TemplateText reason) {
    return fileErrorFor(kind, path, std::move(reason));
}

FileError errorFromErrno(int error, const std::string &path) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return errorFor(FileError::Kind::Missing, path,
                        {QUIVENTA_NOOP("FileMessage", "no such file")});
    case EACCES:
    case EPERM:
        return errorFor(FileError::Kind::NoPermission, path,
                        {QUIVENTA_NOOP("FileMessage", "permission denied")});
    case EISDIR:
        return errorFor(FileError::Kind::Folder, path, {kFolder});
    case ENXIO: // a socket, or a device without its driver
        return errorFor(FileError::Kind::NotRegularFile, path, {kNotRegular});
    default:
        return errorFor(FileError::Kind::ReadFailed, path, {systemErrorWords(error)});
    }
}

std::string limitText(std::size_t limit) {
    if (limit % (std::size_t{1} << 30) == 0)
        return std::to_string(limit >> 30) + " GiB";
    if (limit % (std::size_t{1} << 20) == 0)
        return std::to_string(limit >> 20) + " MiB";
    return std::to_string(limit) + " bytes";
}

FileError tooLargeError(const std::string &path, std::size_t limit) {
    return errorFor(FileError::Kind::TooLarge, path,
                    {QUIVENTA_NOOP("FileMessage", "it is larger than {0}, the most text taken"),
                     {limitText(limit)}});
}

} // namespace

std::string FileError::message() const { return "Cannot open " + path + ": " + reason; }

FileError fileErrorFor(FileError::Kind kind, const std::string &path, TemplateText reason) {
    std::string english = reason.english();
    return FileError{kind, path, std::move(english), std::move(reason)};
}

void FileBytes::Free::operator()(char *p) const { std::free(p); }

// Grows the buffer of a FileBytes without zero-filling it.
struct FileBytesAccess {
    static bool reserve(FileBytes &bytes, std::size_t capacity) {
        void *grown = std::realloc(bytes.data_.get(), capacity ? capacity : 1);
        if (!grown)
            return false;
        (void)bytes.data_.release();
        bytes.data_.reset(static_cast<char *>(grown));
        return true;
    }
    static char *data(FileBytes &bytes) { return bytes.data_.get(); }
    static void setSize(FileBytes &bytes, std::size_t size) { bytes.size_ = size; }
    static void clear(FileBytes &bytes) {
        bytes.data_.reset();
        bytes.size_ = 0;
    }
};

OpenedFile::~OpenedFile() {
    if (descriptor >= 0)
        closeFile(descriptor);
}

OpenedFile::OpenedFile(OpenedFile &&other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), size(other.size), stamp(other.stamp),
      error(std::move(other.error)) {}

namespace {

#if defined(_WIN32)
// Windows' stat gives no file index and, for an open file, no drive: a
// file's identity is its volume's serial number and its index there, as
// the handle tells them, and its time the last write's (100 ns units).
std::optional<FileStamp> stampOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    const auto joined = [](DWORD high, DWORD low) {
        return (static_cast<unsigned long long>(high) << 32) | low;
    };
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = joined(info.nFileIndexHigh, info.nFileIndexLow);
    stamp.size = static_cast<long long>(joined(info.nFileSizeHigh, info.nFileSizeLow));
    const unsigned long long written =
        joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    stamp.modifiedSeconds = static_cast<long long>(written / 10000000);
    stamp.modifiedNanoseconds = static_cast<long long>(written % 10000000 * 100);
    return stamp;
}
// What stat tells, where the handle tells nothing: Wine's standard input
// redirected from a file gives no information by its handle.
FileStamp stampFrom(const StatBuffer &st) {
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtime);
    return stamp;
}
std::optional<FileStamp> stampOfOpened(int fd, const StatBuffer &st) {
    if (auto stamp = stampOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))))
        return stamp;
    return stampFrom(st);
}
// The identity of the file `path` names now, with no access to its content
// and sharing everything, so that nobody else's use of it is disturbed.
std::optional<FileStamp> stampOfPath(const std::string &path) {
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FileStamp> stamp = stampOfHandle(handle);
    ::CloseHandle(handle);
    return stamp;
}
#else
FileStamp stampFrom(const StatBuffer &st) {
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return stamp;
}
std::optional<FileStamp> stampOfOpened(int, const StatBuffer &st) { return stampFrom(st); }
std::optional<FileStamp> stampOfPath(const std::string &path) {
    StatBuffer st{};
    if (statPath(path, st) != 0)
        return std::nullopt;
    return stampFrom(st);
}
#endif

// The most read in one call, so that a stop is seen within a few
// milliseconds of a large file's reading.
constexpr std::size_t kReadPiece = std::size_t{16} << 20;
// The first room for a file that reports no size (or a small one): a
// file of /proc holds a few kilobytes that its size does not tell.
constexpr std::size_t kFirstRoom = std::size_t{64} << 10;

// Reads `fd` to its end into `bytes`: at most `limit` bytes, with room
// first for `sizeHint` and one byte more, so that a file that grew past
// the limit meanwhile is noticed; a file that grows within the limit is
// read as far as it has grown, one that shrinks as far as it still
// reaches.
std::optional<FileError> readToEnd(int fd, const std::string &path, std::size_t sizeHint,
                                   std::size_t limit, const WorkProgress &progress,
                                   FileBytes &bytes) {
    const auto noMemory = [&] {
        return errorFor(FileError::Kind::ReadFailed, path, {kNotEnoughMemory});
    };
    std::size_t capacity = std::min(limit + 1, std::max(sizeHint + 1, kFirstRoom));
    if (!FileBytesAccess::reserve(bytes, capacity))
        return noMemory();
    std::size_t used = 0;
    while (true) {
        if (used == capacity) {
            if (capacity > limit)
                return tooLargeError(path, limit);
            capacity = std::min(limit + 1, capacity * 2);
            if (!FileBytesAccess::reserve(bytes, capacity))
                return noMemory();
        }
        progress.checkpoint(used, sizeHint);
        const long long got = readSome(fd, FileBytesAccess::data(bytes) + used,
                                       std::min(capacity - used, kReadPiece));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errorFromErrno(errno, path);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit)
        return tooLargeError(path, limit);
    FileBytesAccess::setSize(bytes, used);
    return std::nullopt;
}

FileRead failedRead(FileRead &&read, FileError error) {
    FileBytesAccess::clear(read.bytes);
    read.error = std::move(error);
    return std::move(read);
}

} // namespace

std::optional<FileStamp> stampOf(int descriptor) {
    StatBuffer st{};
    if (statOpened(descriptor, st) != 0)
        return std::nullopt;
    return stampOfOpened(descriptor, st);
}

bool changedSince(int descriptor, const FileStamp &opened, const std::string &path) {
    const std::optional<FileStamp> now = stampOf(descriptor);
    if (!now || *now != opened)
        return true;
    if (path.empty())
        return false;
    // Replaced by another file (renamed over it) or removed.
    const std::optional<FileStamp> named = stampOfPath(path);
    return !named || named->device != opened.device || named->inode != opened.inode;
}

OpenedFile openRegularFile(const std::string &path, std::size_t limit) {
    OpenedFile file;
    const auto fail = [&](FileError error) {
        if (file.descriptor >= 0)
            closeFile(file.descriptor);
        file.descriptor = -1;
        file.error = std::move(error);
        return std::move(file);
    };
    // Something other than a regular file is not even opened: opening a
    // device can do things of its own. What is opened is checked again,
    // as the name may meanwhile name something else.
    StatBuffer st{};
    if (statPath(path, st) == 0 && !isRegular(st))
        return fail(isFolder(st) ? errorFor(FileError::Kind::Folder, path, {kFolder})
                                 : errorFor(FileError::Kind::NotRegularFile, path, {kNotRegular}));
    file.descriptor = openFile(path);
    if (file.descriptor < 0)
        return fail(errorFromErrno(errno, path));
    if (statOpened(file.descriptor, st) != 0)
        return fail(errorFromErrno(errno, path));
    if (isFolder(st))
        return fail(errorFor(FileError::Kind::Folder, path, {kFolder}));
    if (!isRegular(st))
        return fail(errorFor(FileError::Kind::NotRegularFile, path, {kNotRegular}));
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        return fail(tooLargeError(path, limit));
    file.size = static_cast<std::size_t>(st.st_size);
    const std::optional<FileStamp> stamp = stampOfOpened(file.descriptor, st);
    if (!stamp)
        return fail(errorFromErrno(errno, path));
    file.stamp = *stamp;
    return file;
}

FileRead readFileBytes(const std::string &path, std::size_t limit, const WorkProgress &progress) {
    FileRead result;
    OpenedFile opened = openRegularFile(path, limit);
    if (opened.error)
        return failedRead(std::move(result), std::move(*opened.error));
    if (auto error = readToEnd(opened.descriptor, path, opened.size, limit, progress, result.bytes))
        return failedRead(std::move(result), std::move(*error));
    if (changedSince(opened.descriptor, opened.stamp, path))
        return failedRead(std::move(result),
                          errorFor(FileError::Kind::Changed, path, {kChangedWhileRead}));
    return result;
}

FileRead readOpenedBytes(int descriptor, const std::string &name, std::size_t limit,
                         const WorkProgress &progress) {
    FileRead result;
    StatBuffer st{};
    const bool regular = statOpened(descriptor, st) == 0 && isRegular(st);
    const std::size_t sizeHint =
        regular && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    if (sizeHint > limit)
        return failedRead(std::move(result), tooLargeError(name, limit));
    if (auto error = readToEnd(descriptor, name, sizeHint, limit, progress, result.bytes))
        return failedRead(std::move(result), std::move(*error));
    const std::optional<FileStamp> stamp =
        regular ? stampOfOpened(descriptor, st) : std::optional<FileStamp>();
    if (regular && (!stamp || changedSince(descriptor, *stamp, {})))
        return failedRead(std::move(result),
                          errorFor(FileError::Kind::Changed, name, {kChangedWhileRead}));
    return result;
}

TextFile readTextFile(const std::string &path, const WorkProgress &progress) {
    TextFile file;
    FileRead read = readFileBytes(path, kMaxTextBytes, progress.part(0.0, 0.9));
    file.error = std::move(read.error);
    if (!file.error) {
        progress.checkpoint(9, 10);
        const std::string_view bytes = read.bytes.view();
        // The usual file is already the text: one copy, faster than the
        // conversion (which also touches room it may need), with the room
        // the text box takes it over with in place.
        if (isOwnText(bytes)) {
            file.text.reserve(TextStorage::adoptedCapacity(bytes.size()));
            file.text.assign(bytes);
        } else {
            textAsPasted(bytes, file.text);
            if (file.text != bytes)
                file.bytes = std::string(bytes);
        }
        progress.checkpoint(10, 10);
    }
    return file;
}

} // namespace quiventa
