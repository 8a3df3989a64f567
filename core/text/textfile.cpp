#include "textfile.h"

#include "core/text/pastedtext.h"
#include "core/text/textlimit.h"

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
#else
#include <unistd.h>
#endif

namespace quiventa {
namespace {

#if defined(_WIN32)
// Windows has neither O_NONBLOCK nor O_CLOEXEC; its files are opened
// binary so that no CR is taken away.
constexpr int kOpenFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
int openFile(const std::string &path) { return ::_open(path.c_str(), kOpenFlags); }
long long readSome(int fd, char *buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
}
int closeFile(int fd) { return ::_close(fd); }
using StatBuffer = struct ::_stat64;
int statOpened(int fd, StatBuffer &st) { return ::_fstat64(fd, &st); }
int statPath(const std::string &path, StatBuffer &st) { return ::_stat64(path.c_str(), &st); }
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

constexpr char kFolder[] = "it is a folder, not a file";
constexpr char kNotRegular[] = "it is not a regular file (a device, a FIFO or a socket)";

FileError errorFor(FileError::Kind kind, const std::string &path, std::string reason) {
    return FileError{kind, path, std::move(reason)};
}

FileError errorFromErrno(int error, const std::string &path) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return errorFor(FileError::Kind::Missing, path, "no such file");
    case EACCES:
    case EPERM:
        return errorFor(FileError::Kind::NoPermission, path, "permission denied");
    case EISDIR:
        return errorFor(FileError::Kind::Folder, path, kFolder);
    case ENXIO: // a socket, or a device without its driver
        return errorFor(FileError::Kind::NotRegularFile, path, kNotRegular);
    default:
        return errorFor(FileError::Kind::ReadFailed, path, std::strerror(error));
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
                    "it is larger than " + limitText(limit) + ", the most text taken");
}

} // namespace

std::string FileError::message() const { return "Cannot open " + path + ": " + reason; }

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
    : descriptor(std::exchange(other.descriptor, -1)), size(other.size),
      error(std::move(other.error)) {}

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
        return fail(isFolder(st) ? errorFor(FileError::Kind::Folder, path, kFolder)
                                 : errorFor(FileError::Kind::NotRegularFile, path, kNotRegular));
    file.descriptor = openFile(path);
    if (file.descriptor < 0)
        return fail(errorFromErrno(errno, path));
    if (statOpened(file.descriptor, st) != 0)
        return fail(errorFromErrno(errno, path));
    if (isFolder(st))
        return fail(errorFor(FileError::Kind::Folder, path, kFolder));
    if (!isRegular(st))
        return fail(errorFor(FileError::Kind::NotRegularFile, path, kNotRegular));
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        return fail(tooLargeError(path, limit));
    file.size = static_cast<std::size_t>(st.st_size);
    return file;
}

// The most read in one call, so that a stop is seen within a few
// milliseconds of a large file's reading.
constexpr std::size_t kReadPiece = std::size_t{16} << 20;

FileRead readFileBytes(const std::string &path, std::size_t limit, const WorkProgress &progress) {
    FileRead result;
    const auto fail = [&](FileError error) {
        FileBytesAccess::clear(result.bytes);
        result.error = std::move(error);
        return std::move(result);
    };
    OpenedFile opened = openRegularFile(path, limit);
    if (opened.error)
        return fail(std::move(*opened.error));
    const int fd = opened.descriptor;
    const auto tooLarge = [&] { return tooLargeError(path, limit); };
    // Room for the size seen now and one byte more, so that a file that
    // grew past the limit meanwhile is noticed; a file that grows within
    // the limit is read as far as it has grown, one that shrinks as far as
    // it still reaches.
    std::size_t capacity = opened.size + 1;
    if (!FileBytesAccess::reserve(result.bytes, capacity))
        return fail(errorFor(FileError::Kind::ReadFailed, path, "not enough memory"));
    std::size_t used = 0;
    while (true) {
        if (used == capacity) {
            if (capacity > limit)
                return fail(tooLarge());
            capacity = std::min(limit + 1, capacity * 2);
            if (!FileBytesAccess::reserve(result.bytes, capacity))
                return fail(errorFor(FileError::Kind::ReadFailed, path, "not enough memory"));
        }
        progress.checkpoint(used, opened.size);
        const long long got = readSome(fd, FileBytesAccess::data(result.bytes) + used,
                                       std::min(capacity - used, kReadPiece));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errorFromErrno(errno, path));
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit)
        return fail(tooLarge());
    FileBytesAccess::setSize(result.bytes, used);
    return result;
}

TextFile readTextFile(const std::string &path, const WorkProgress &progress) {
    TextFile file;
    FileRead read = readFileBytes(path, kMaxTextBytes, progress.part(0.0, 0.9));
    file.error = std::move(read.error);
    if (!file.error) {
        progress.checkpoint(9, 10);
        textAsPasted(read.bytes.view(), file.text);
        progress.checkpoint(10, 10);
    }
    return file;
}

} // namespace quiventa
