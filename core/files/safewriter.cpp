#include "safewriter.h"

#include "core/text/systemwords.h"
#include "core/text/widename.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/xattr.h>
#endif

namespace quiventa {

std::string WriteError::message() const { return "Cannot write " + path + ": " + reason; }

std::string systemErrorText(int error) {
    // EFBIG comes from the process's limit (ulimit -f) far more often than
    // from the file system's own; the system's "File too large" would
    // blame the file.
    if (error == EFBIG)
        return QUIVENTA_NOOP("FileMessage", "file size limit reached");
    return systemErrorWords(error);
}

namespace {

WriteError failure(WriteError::Kind kind, const std::string &path, TemplateText reason) {
    std::string english = reason.english();
    return WriteError{kind, path, std::move(english), std::move(reason)};
}

WriteError systemFailure(const std::string &path, int error) {
    return failure(WriteError::Kind::Failed, path, {systemErrorText(error ? error : EIO)});
}

// NAME.XXXXXXXX.tmp beside the target; a name near the system's limit of
// 255 bytes is shortened first, so that the temporary name is allowed too.
std::string temporaryNameFor(const std::string &target) {
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
#if defined(_WIN32)
    const std::size_t slash = target.find_last_of("/\\");
#else
    const std::size_t slash = target.find_last_of('/');
#endif
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t kLongestName = 255 - 13; // room for the suffix
    if (target.size() - nameStart > kLongestName)
        return target.substr(0, nameStart + kLongestName) + suffix;
    return target + suffix;
}

// The sink of a file being written: a buffer of its own, large writes go
// to the file at once. The first error is kept.
class FileSink final : public WriteSink {
public:
    using WriteSome = long long (*)(int, const char *, std::size_t);
    FileSink(int fd, WriteSome writeSome)
        : fd_(fd), writeSome_(writeSome), buffer_(new char[kBuffer]) {}
    bool write(const void *data, std::size_t size) override {
        if (error_)
            return false;
        if (used_ + size > kBuffer && !flush())
            return false;
        if (size >= kBuffer)
            return writeAll(static_cast<const char *>(data), size);
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
        return true;
    }
    bool flush() {
        if (error_)
            return false;
        const bool ok = writeAll(buffer_.get(), used_);
        used_ = 0;
        return ok;
    }
    int error() const { return error_; }

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    bool writeAll(const char *p, std::size_t size) {
        while (size > 0) {
            const long long n = writeSome_(fd_, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n < 0 && errno ? errno : ENOSPC; // a write of nothing: no room
                return false;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    int fd_;
    WriteSome writeSome_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

#if defined(_WIN32)

std::wstring wide(const std::string &path) {
    const std::u16string name = wideNameOfBytes(path);
    return std::wstring(name.begin(), name.end());
}

// The full path of a name: ReplaceFileW wants one (Wine's refuses a
// relative name with ERROR_DIRECTORY).
std::wstring fullPath(const std::wstring &name) {
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return name;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return name;
    full.resize(length);
    return full;
}

// The errno that a Win32 error stands for, so that a failure gives the
// words it gives on Linux.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

WriteError lastErrorFailure(const std::string &path) {
    return systemFailure(path, errnoOf(::GetLastError()));
}

// What a handle tells of the file it is open on: its identity (the
// volume's serial number and the index there) and its attributes.
struct FileFacts {
    DWORD volume = 0;
    unsigned long long index = 0;
    DWORD attributes = 0;
    DWORD type = FILE_TYPE_UNKNOWN;
    bool sameFileAs(const FileFacts &other) const {
        return volume == other.volume && index == other.index;
    }
};

std::optional<FileFacts> factsOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FileFacts facts;
    facts.type = ::GetFileType(handle);
    if (facts.type != FILE_TYPE_DISK)
        return facts;
    if (!::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.attributes = info.dwFileAttributes;
    return facts;
}

// The file a name leads to (through links, as the writer writes it), with
// no access to its content and sharing everything.
std::optional<FileFacts> factsOf(const std::string &path) {
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FileFacts> facts = factsOf(handle);
    ::CloseHandle(handle);
    return facts;
}

long long writeSomeWindows(int fd, const char *p, std::size_t size) {
    DWORD written = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!::WriteFile(handle, p, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &written,
                     nullptr)) {
        errno = errnoOf(::GetLastError());
        return -1;
    }
    return written;
}

// Windows: the refusals of Linux where Windows has the same thing (a
// folder, a device, an input, the read-only attribute), then the content
// to a temporary file beside the target, flushed to the disk, which takes
// the target's place: ReplaceFileW for a file that exists, so that it
// keeps its attributes, its security descriptor and its creation time;
// MoveFileExW for a new one. A link is followed as the system opens it.
// No signal handlers: a Windows console program ended by Ctrl+C may
// leave the temporary file.
std::optional<WriteError> writeOnWindows(const std::string &path,
                                         const std::function<bool(WriteSink &)> &produce,
                                         const SafeWriteOptions &options,
                                         const std::string &produceFailure) {
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return failure(WriteError::Kind::NotRegular, path,
                       {QUIVENTA_NOOP("FileMessage", "it is a folder, not a file")});
    const std::optional<FileFacts> existing = factsOf(path);
    if (existing) {
        if (existing->type != FILE_TYPE_DISK)
            return failure(
                WriteError::Kind::NotRegular, path,
                {QUIVENTA_NOOP("FileMessage",
                               "it is not a regular file (a device, a FIFO or a socket)")});
        if (existing->attributes & FILE_ATTRIBUTE_DIRECTORY)
            return failure(WriteError::Kind::NotRegular, path,
                           {QUIVENTA_NOOP("FileMessage", "it is a folder, not a file")});
        const auto sameAsInput = [&](const std::string &input) {
            return failure(
                WriteError::Kind::SameAsInput, path,
                {QUIVENTA_NOOP("FileMessage", "it is the file being read ({0})"), {input}});
        };
        for (const std::string &input : options.inputs)
            if (const auto in = factsOf(input);
                in && in->type == FILE_TYPE_DISK && in->sameFileAs(*existing))
                return sameAsInput(input);
        for (const auto &[descriptor, name] : options.openInputs)
            if (const auto in = factsOf(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
                in && in->type == FILE_TYPE_DISK && in->sameFileAs(*existing))
                return sameAsInput(name);
        if (existing->attributes & FILE_ATTRIBUTE_READONLY)
            return failure(WriteError::Kind::ReadOnly, path,
                           {QUIVENTA_NOOP("FileMessage", "it is read-only")});
    } else if (const DWORD error = ::GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return systemFailure(path, errnoOf(error));
    }

    const std::string temporary = temporaryNameFor(path);
    const std::wstring temporaryName = wide(temporary);
    const HANDLE handle = ::CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastErrorFailure(path);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::DeleteFileW(temporaryName.c_str());
        return systemFailure(path, errno);
    }
    FileSink sink(fd, writeSomeWindows);
    const bool produced = produce(sink);
    const bool written = produced && sink.flush();
    const bool flushed = written && ::FlushFileBuffers(handle);
    const int error = sink.error() ? sink.error() : errnoOf(::GetLastError());
    const bool closed = ::_close(fd) == 0;
    if (!produced || !flushed || !closed) {
        ::DeleteFileW(temporaryName.c_str());
        if (!produced && !sink.error())
            return failure(WriteError::Kind::Failed, path, {produceFailure});
        return systemFailure(path, error);
    }
    const std::wstring target = wide(path);
    // The attributes a user sets (hidden, system, not indexed) go onto the
    // new file first: ReplaceFileW keeps them on Windows, but not every
    // implementation of it does (Wine's does not), nor does MoveFileExW.
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (existing && (existing->attributes & kKept))
        ::SetFileAttributesW(temporaryName.c_str(),
                             existing->attributes & (kKept | FILE_ATTRIBUTE_ARCHIVE));
    const bool replaced =
        (existing && ::ReplaceFileW(fullPath(target).c_str(), fullPath(temporaryName).c_str(),
                                    nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        ::MoveFileExW(temporaryName.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        WriteError why = lastErrorFailure(path);
        ::DeleteFileW(temporaryName.c_str());
        return why;
    }
    return std::nullopt;
}

#else

long long writeSomePosix(int fd, const char *p, std::size_t size) { return ::write(fd, p, size); }

// The temporary files being written, for the signal handler to remove. A
// slot is free (0), being filled (1) or holds a name (2); the handler
// only reads slots that hold one.
struct TemporarySlot {
    std::atomic<int> state{0};
    char name[PATH_MAX];
};
TemporarySlot temporaries[16];

// Those that end a program by default and can be caught (SIGKILL cannot:
// against it the file being written has no name, see createTemporary).
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ};

extern "C" void removeTemporariesAndEnd(int signal) {
    for (TemporarySlot &slot : temporaries)
        if (slot.state.load(std::memory_order_acquire) == 2)
            ::unlink(slot.name);
    // SA_RESETHAND made the disposition the default again: the signal,
    // raised once more, ends the program as it would have.
    ::raise(signal);
}

// The handler for each signal that would end the program by default,
// looked at before every write (a delivered signal resets it, and a
// forked child may have changed it). A signal that is ignored stays
// ignored, and one with a handler of the program's own keeps it.
void installCleanupHandlers() {
    for (int signal : kCleanupSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
            old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

// Holds a temporary file's name in a slot while it exists.
class TemporaryRegistration {
public:
    explicit TemporaryRegistration(const std::string &name) {
        if (name.size() >= PATH_MAX)
            return;
        for (TemporarySlot &candidate : temporaries) {
            int expected = 0;
            if (candidate.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
                std::memcpy(candidate.name, name.c_str(), name.size() + 1);
                candidate.state.store(2, std::memory_order_release);
                slot_ = &candidate;
                return;
            }
        }
    }
    ~TemporaryRegistration() { release(); }
    TemporaryRegistration(const TemporaryRegistration &) = delete;
    TemporaryRegistration &operator=(const TemporaryRegistration &) = delete;
    void release() {
        if (slot_)
            slot_->state.store(0, std::memory_order_release);
        slot_ = nullptr;
    }

private:
    TemporarySlot *slot_ = nullptr;
};

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file that `path` finally names: a symbolic link is followed to its
// target (which need not exist yet), link after link. Stops at a name that
// does not exist or is no link; fails with ELOOP after 40 links.
bool followLinks(std::string &path, int &error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct ::stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) {
            error = ENOENT;
            return false;
        }
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    error = ELOOP;
    return false;
}

// Whether the permission bits let this process write the file: the
// owner's, the group's or the others' bit, whichever applies, root
// included (a read-only file is not replaced even where root could).
bool modeAllowsWriting(const struct ::stat &st) {
    if (st.st_uid == ::geteuid())
        return st.st_mode & S_IWUSR;
    bool inGroup = st.st_gid == ::getegid();
    if (!inGroup) {
        gid_t groups[256];
        const int count = ::getgroups(256, groups);
        inGroup = std::find(groups, groups + std::max(count, 0), st.st_gid) !=
                  groups + std::max(count, 0);
    }
    return st.st_mode & (inGroup ? S_IWGRP : S_IWOTH);
}

#if defined(__linux__)

// The names in a list of names each ended by a NUL, as flistxattr()
// gives them.
std::vector<std::string> splitNames(const std::vector<char> &list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end =
            std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') -
            list.begin();
        if (end > at)
            names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return names;
}

// Calls `get(buffer, size)` (an flistxattr or an fgetxattr) until the
// buffer is large enough for what it gives: the attribute may grow
// between the call that measures it and the one that reads it.
template <typename Get> bool readGrowing(std::vector<char> &out, int &error, Get get) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            error = errno;
            return false;
        }
        out.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return true;
        const ssize_t got = get(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            error = errno;
            return false;
        }
    }
    error = ERANGE;
    return false;
}

enum class AttributeKind {
    Kept,         // user.* and the access ACL: a failure to set one fails the write
    WhereAllowed, // trusted.*, security.*: set where the process may, else dropped
    Skipped,      // the system's own, and what vouches for the old content only
};

AttributeKind kindOf(const std::string &name) {
    if (name.rfind("user.", 0) == 0 || name == "system.posix_acl_access")
        return AttributeKind::Kept;
    // File capabilities and integrity hashes speak for the old bytes: the
    // system itself drops capabilities when a file's content is written.
    if (name == "security.capability" || name == "security.ima" || name == "security.evm")
        return AttributeKind::Skipped;
    if (name.rfind("trusted.", 0) == 0 || name.rfind("security.", 0) == 0)
        return AttributeKind::WhereAllowed;
    return AttributeKind::Skipped;
}

bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Copies the extended attributes of the file being replaced (`target`)
// onto the temporary file `fd`: its access ACL and user.* attributes, and
// the trusted.* and security.* ones this process may set. Returns the
// reason when one that must be kept cannot be; a file system that takes
// no attributes at all is no error.
std::optional<TemplateText> copyAttributes(const std::string &target, int fd) {
    // Read through a descriptor; by the name (not following a link put
    // there meanwhile) when this user may not open it for reading.
    const int source =
        ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const auto list = [&](char *buffer, std::size_t size) {
        return source >= 0 ? ::flistxattr(source, buffer, size)
                           : ::llistxattr(target.c_str(), buffer, size);
    };
    std::vector<char> names;
    int error = 0;
    if (!readGrowing(names, error, list)) {
        if (source >= 0)
            ::close(source);
        if (unsupported(error))
            return std::nullopt;
        return TemplateText{
            QUIVENTA_NOOP("FileMessage", "its extended attributes could not be read ({0})"),
            {systemErrorWords(error)}};
    }
    std::optional<TemplateText> problem;
    for (const std::string &name : splitNames(names)) {
        const AttributeKind kind = kindOf(name);
        if (kind == AttributeKind::Skipped)
            continue;
        std::vector<char> value;
        const auto get = [&](char *buffer, std::size_t size) {
            return source >= 0 ? ::fgetxattr(source, name.c_str(), buffer, size)
                               : ::lgetxattr(target.c_str(), name.c_str(), buffer, size);
        };
        if (!readGrowing(value, error, get)) {
            if (error == ENODATA || kind == AttributeKind::WhereAllowed)
                continue; // removed meanwhile, or not this process's to read
            problem = TemplateText{
                QUIVENTA_NOOP("FileMessage", "its extended attribute {0} could not be read ({1})"),
                {name, systemErrorWords(error)}};
            break;
        }
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0 ||
            kind == AttributeKind::WhereAllowed || unsupported(errno))
            continue;
        problem = TemplateText{
            QUIVENTA_NOOP("FileMessage", "its extended attribute {0} could not be kept ({1})"),
            {name, systemErrorWords(errno)}};
        break;
    }
    if (source >= 0)
        ::close(source);
    return problem;
}

#endif

void syncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot: the rename is done all the same
    ::close(fd);
}

// The file that takes the target's place, while it is written.
struct Temporary {
    int fd = -1;
    // Empty while the file has no name (O_TMPFILE); the name it is linked
    // under at the commit, or that it was created with.
    std::string name;
    bool unnamed = false;
    int error = 0; // why none could be created
};

// The name through which an unnamed file is linked into its folder.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Creates the file in the target's folder, with `mode` for the kernel to
// apply as it applies it to any new file (the umask, or the folder's
// default ACL): unnamed (O_TMPFILE) where the file system allows it, so
// that no end of the process, SIGKILL and a power cut included, leaves a
// half-written file behind, and linked under a name only once it is
// complete; elsewhere under a temporary name beside the target, which the
// signal handler removes (`registration` holds it).
Temporary createTemporary(const std::string &target, mode_t mode,
                          std::optional<TemporaryRegistration> &registration) {
    Temporary temporary;
#if defined(O_TMPFILE)
    temporary.fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (temporary.fd >= 0) {
        // Linked at the commit through /proc; without it, a name from now on.
        if (::access(descriptorPath(temporary.fd).c_str(), F_OK) == 0) {
            temporary.unnamed = true;
            return temporary;
        }
        ::close(temporary.fd);
        temporary.fd = -1;
    }
#endif
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary.name = temporaryNameFor(target);
        // Known to the signal handler before it exists: removing a name
        // that is not there yet does no harm.
        registration.emplace(temporary.name);
        temporary.fd = ::open(temporary.name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (temporary.fd >= 0)
            return temporary;
        temporary.error = errno;
        registration.reset();
        if (temporary.error != EEXIST)
            return temporary;
    }
    return temporary;
}

// Gives an unnamed temporary file its name beside the target, for the
// rename over it; false with errno set when it cannot be linked.
bool linkTemporary(Temporary &temporary, const std::string &target,
                   std::optional<TemporaryRegistration> &registration) {
    const std::string from = descriptorPath(temporary.fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary.name = temporaryNameFor(target);
        registration.emplace(temporary.name);
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.name.c_str(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        const int error = errno;
        registration.reset();
        temporary.name.clear();
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

bool sameFile(const struct ::stat &a, const struct ::stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<WriteError> writeOnPosix(const std::string &path,
                                       const std::function<bool(WriteSink &)> &produce,
                                       const SafeWriteOptions &options,
                                       const std::string &produceFailure) {
    std::string target = path;
    int error = 0;
    if (!followLinks(target, error))
        return systemFailure(path, error);
    if (target.empty() || target.back() == '/')
        return failure(WriteError::Kind::NotRegular, path,
                       {QUIVENTA_NOOP("FileMessage", "it is a folder, not a file")});

    struct ::stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return systemFailure(path, errno);
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            return failure(WriteError::Kind::NotRegular, path,
                           {QUIVENTA_NOOP("FileMessage", "it is a folder, not a file")});
        if (!S_ISREG(existing.st_mode))
            return failure(
                WriteError::Kind::NotRegular, path,
                {QUIVENTA_NOOP("FileMessage",
                               "it is not a regular file (a device, a FIFO or a socket)")});
        const auto sameAsInput = [&](const std::string &input) {
            return failure(
                WriteError::Kind::SameAsInput, path,
                {QUIVENTA_NOOP("FileMessage", "it is the file being read ({0})"), {input}});
        };
        for (const std::string &input : options.inputs) {
            struct ::stat in {};
            if (::stat(input.c_str(), &in) == 0 && sameFile(in, existing))
                return sameAsInput(input);
        }
        for (const auto &[descriptor, name] : options.openInputs) {
            struct ::stat in {};
            if (::fstat(descriptor, &in) == 0 && S_ISREG(in.st_mode) && sameFile(in, existing))
                return sameAsInput(name);
        }
        if (!modeAllowsWriting(existing))
            return failure(WriteError::Kind::ReadOnly, path,
                           {QUIVENTA_NOOP("FileMessage", "it is read-only")});
    }

    installCleanupHandlers();
    std::optional<TemporaryRegistration> registration;
    // A new file is created as a shell's redirection creates one (0666,
    // less the umask or as the folder's default ACL has it); a file that
    // replaces another is 0600 while it is written (no one else reads a
    // half-made file), then takes the old one's mode.
    Temporary temporary = createTemporary(target, exists ? 0600 : 0666, registration);
    const int fd = temporary.fd;
    if (fd < 0)
        return systemFailure(path, temporary.error);

    const auto abandon = [&](WriteError why) {
        ::close(fd);
        if (!temporary.name.empty())
            ::unlink(temporary.name.c_str());
        return why;
    };
    FileSink sink(fd, writeSomePosix);
    bool produced = false;
    try {
        produced = produce(sink);
    } catch (...) {
        abandon({});
        throw;
    }
    if (!produced || !sink.flush())
        return abandon(sink.error() ? systemFailure(path, sink.error())
                                    : failure(WriteError::Kind::Failed, path, {produceFailure}));
    if (exists) {
        // The owner and group first: a change of owner clears set-id bits.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            const int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
            (void)ignored; // not allowed: the file stays this user's
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return abandon(systemFailure(path, errno));
#if defined(__linux__)
        // After the mode: the ACL's mask then sets the group bits, which
        // are the target's as long as its ACL and mode agree; they are set
        // again where they do not (or setting the ACL cleared set-group-id).
        if (const auto problem = copyAttributes(target, fd))
            return abandon(failure(WriteError::Kind::Failed, path, *problem));
        struct ::stat written {};
        if (::fstat(fd, &written) != 0 ||
            ((written.st_mode & 07777) != (existing.st_mode & 07777) &&
             ::fchmod(fd, existing.st_mode & 07777) != 0))
            return abandon(systemFailure(path, errno));
#endif
    }
    if (::fsync(fd) != 0)
        return abandon(systemFailure(path, errno));
    if (temporary.unnamed && !linkTemporary(temporary, target, registration))
        return abandon(systemFailure(path, errno));
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(temporary.name.c_str());
        return systemFailure(path, error);
    }
    if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.name.c_str());
        return systemFailure(path, error);
    }
    registration.reset();
    syncFolder(folderOf(target));
    return std::nullopt;
}

#endif

} // namespace

std::optional<WriteError> writeFileSafely(const std::string &path,
                                          const std::function<bool(WriteSink &)> &produce,
                                          const SafeWriteOptions &options,
                                          const std::string &produceFailure) {
#if defined(_WIN32)
    return writeOnWindows(path, produce, options, produceFailure);
#else
    return writeOnPosix(path, produce, options, produceFailure);
#endif
}

std::optional<WriteError> writeFileSafely(const std::string &path, std::string_view bytes,
                                          const SafeWriteOptions &options) {
    return writeFileSafely(
        path, [bytes](WriteSink &sink) { return sink.write(bytes.data(), bytes.size()); }, options);
}

} // namespace quiventa
