// The one place that uses Xlib: XReadBitmapFileData reads a file by name
// and needs no display connection.
//
// libX11 is loaded when the first file is checked, not when the program
// starts: it brings five more libraries with it, which cost a rendering
// run (which never reads through Xlib) a millisecond of its start. Where
// a helper process reads, only the helper loads it.
#include "libx11reader.h"

#include "core/files/descriptorio.h"
#include "core/text/systemwords.h"
#include "core/xlib/xlibheader.h"
#include "core/xlib/xlibreading.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <stop_token>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <sys/single_threaded.h>
#endif

namespace quiventa {
namespace {

// An anonymous in-memory file holding the bytes, opened by Xlib through
// /proc/self/fd: no temporary file on disk, and nothing another process
// could swap in between.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) {
        fd_ = memfd_create("quiventa-check", MFD_CLOEXEC);
        if (fd_ < 0)
            return;
        const char *p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, p, left);
            if (written <= 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            p += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool ok() const { return fd_ >= 0; }
    // Cuts the file to nothing: a reader of it meets its end at once.
    // A failure leaves the reading as it is, which then ends on its own.
    void cutToNothing() const {
        if (::ftruncate(fd_, 0) != 0)
            return;
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

RefusalText failureText(int status) {
    switch (status) {
    case BitmapOpenFailed:
        return RefusalText::CannotOpen;
    case BitmapFileInvalid:
        return RefusalText::NotValid;
    case BitmapNoMemory:
        return RefusalText::NoMemory;
    default:
        return RefusalText::Refuses;
    }
}

StandardRefusal refusalOf(int status) {
    return status == BitmapFileInvalid ? StandardRefusal::Other : StandardRefusal::Unavailable;
}

// XReadBitmapFileData and XFree from libX11, once for the process.
struct Xlib {
    decltype(&XReadBitmapFileData) readBitmapFileData = nullptr;
    decltype(&XFree) free = nullptr;
    RefusalWords failure;
};

const Xlib &xlib() {
    static Xlib functions;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        void *library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            functions.failure = {RefusalText::CannotLoad, {::dlerror()}};
            return;
        }
        functions.readBitmapFileData = reinterpret_cast<decltype(&XReadBitmapFileData)>(
            ::dlsym(library, "XReadBitmapFileData"));
        functions.free = reinterpret_cast<decltype(&XFree)>(::dlsym(library, "XFree"));
        if (!functions.readBitmapFileData || !functions.free)
            functions.failure = {RefusalText::LacksFunction, {}};
    });
    return functions;
}

} // namespace

namespace {

std::uint64_t pictureBytes(unsigned width, unsigned height) {
    return (static_cast<std::uint64_t>(width) + 7) / 8 * height;
}

// What Xlib reports, apart from the picture's bytes.
struct XlibOutcome {
    int status = BitmapOpenFailed;
    unsigned width = 0, height = 0;
    int xHot = -1, yHot = -1;
};

// A size that the text cannot hold is refused before Xlib would ask
// malloc for it: the reading would fail (or, past Xlib's count, show
// nothing) all the same. Empty when Xlib may read.
std::optional<RefusalWords> refusalBeforeReading(std::string_view bytes) {
    if (const auto allocation = xlibAllocation(bytes);
        allocation && (*allocation > INT32_MAX || *allocation > bytes.size()))
        return xlibSizeRefusal(*allocation);
    return std::nullopt;
}

void refuse(StandardReading &reading, RefusalWords words) {
    reading.failure = refusalInEnglish(words);
    reading.failureWords = std::move(words);
}

// The reading of Xlib's outcome: refused when Xlib fails, when its count
// of the bytes went wrong (see xlibCountHolds), or when the size is one
// that the text cannot hold (every byte read takes at least two
// characters, a digit and the delimiter after it, so such a size shows no
// picture either). Otherwise the picture's bytes are copied from `data`.
StandardReading readingOf(const XlibOutcome &outcome, std::string_view bytes,
                          const unsigned char *data) {
    StandardReading reading;
    if (outcome.status != BitmapSuccess) {
        refuse(reading, {failureText(outcome.status), {}});
        reading.refusal = refusalOf(outcome.status);
        // Where and why, as the reading made here tells it.
        if (outcome.status == BitmapFileInvalid) {
            if (const auto refusal = xlibRefusal(bytes)) {
                reading.failure = refusal->reason;
                reading.failureWords = refusal->words;
                reading.failureOffset = refusal->offset;
                reading.refusal = refusal->refusal;
            }
        }
        return reading;
    }
    const std::uint64_t size = pictureBytes(outcome.width, outcome.height);
    if (!xlibCountHolds(outcome.width, outcome.height) || size > bytes.size()) {
        refuse(reading, xlibCountRefusal(outcome.width, outcome.height));
        reading.refusal = StandardRefusal::CountWraps;
        return reading;
    }
    reading.data.assign(data, data + static_cast<std::size_t>(size));
    reading.ok = true;
    reading.width = static_cast<int>(outcome.width);
    reading.height = static_cast<int>(outcome.height);
    reading.xHot = outcome.xHot;
    reading.yHot = outcome.yHot;
    return reading;
}

// Where Xlib reads the text in the helper: the file itself when the
// caller holds it open, else a pipe that a process of the helper's own
// fills. Returns the path for Xlib and, for a pipe, the writer's process
// (0 for the file); -1 when neither can be set up.
pid_t helperInput(std::string_view bytes, int file, std::string &path, int &input) {
    if (file >= 0) {
        // The same file as the caller's descriptor, opened again (with an
        // offset of its own) through /proc: the same device and inode,
        // whatever the name now names. Without /proc, the pipe.
        path = "/proc/self/fd/" + std::to_string(file);
        if (::access(path.c_str(), R_OK) == 0)
            return 0;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    // Xlib reads 4 kB at a time; a large pipe lets the writer run ahead, so
    // that Xlib rarely waits for it (nor wakes it).
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t writer = ::fork();
    if (writer == 0) {
        // Ended by SIGPIPE when Xlib stops before the text's end.
        ::close(ends[0]);
        ::_exit(writeAll(ends[1], bytes.data(), bytes.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    if (writer < 0) {
        ::close(ends[0]);
        return -1;
    }
    input = ends[0];
    path = "/proc/self/fd/" + std::to_string(input);
    return writer;
}

// What the helper hands back in memory shared with it (mapped before the
// fork): Xlib's outcome, whether the reading was made, and from
// kPictureOffset on the picture's bytes. A picture that Xlib reads is
// never larger than its text (each byte takes at least two characters),
// so the region takes sizeof(SharedResult) rounded up plus the text's size;
// only the pages written take memory.
struct SharedResult {
    XlibOutcome outcome;
    bool read = false;
};
constexpr std::size_t kPictureOffset = 64;
static_assert(sizeof(SharedResult) <= kPictureOffset);

// The helper process: Xlib reads the text (see helperInput), and the
// outcome and the picture's bytes go to `result`, which holds `capacity`
// bytes of picture. It never returns.
[[noreturn]] void runHelper(std::string_view bytes, int file, void *result, std::size_t capacity) {
    // libX11 is loaded here, not in the caller, which never calls it when
    // the helper reads.
    const Xlib &x = xlib();
    if (x.failure.text != RefusalText::NoSentence)
        ::_exit(1);
    std::string path;
    int input = -1;
    const pid_t writer = helperInput(bytes, file, path, input);
    if (writer < 0)
        ::_exit(1);
    auto *shared = static_cast<SharedResult *>(result);
    XlibOutcome &outcome = shared->outcome;
    unsigned char *data = nullptr;
    outcome.status = x.readBitmapFileData(path.c_str(), &outcome.width, &outcome.height, &data,
                                          &outcome.xHot, &outcome.yHot);
    if (input >= 0)
        ::close(input);
    if (outcome.status == BitmapSuccess && xlibCountHolds(outcome.width, outcome.height)) {
        // Beyond the capacity the caller refuses the size without its bytes.
        const std::uint64_t size = pictureBytes(outcome.width, outcome.height);
        if (size <= capacity)
            std::memcpy(static_cast<char *>(result) + kPictureOffset, data,
                        static_cast<std::size_t>(size));
    }
    shared->read = true;
    int status = 0;
    while (writer > 0 && ::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

} // namespace

StandardReading readXbmWithLibX11(std::string_view bytes, const WorkProgress &progress) {
    progress.checkpoint(0, 1);
    StandardReading reading;
    const Xlib &x = xlib();
    if (x.failure.text != RefusalText::NoSentence) {
        refuse(reading, x.failure);
        reading.refusal = StandardRefusal::Unavailable;
        return reading;
    }
    if (std::optional<RefusalWords> refusal = refusalBeforeReading(bytes)) {
        refuse(reading, std::move(*refusal));
        reading.refusal = StandardRefusal::SizeBeyondText;
        return reading;
    }
    const MemoryFile file(bytes);
    if (!file.ok()) {
        refuse(reading, {RefusalText::CannotHand, {systemErrorWords(errno)}});
        reading.refusal = StandardRefusal::Unavailable;
        return reading;
    }
    XlibOutcome outcome;
    unsigned char *data = nullptr;
    {
        const std::stop_callback stopReading(progress.stopToken(),
                                             [&file] { file.cutToNothing(); });
        outcome.status = x.readBitmapFileData(file.path().c_str(), &outcome.width, &outcome.height,
                                              &data, &outcome.xHot, &outcome.yHot);
    }
    if (progress.stopRequested()) {
        if (outcome.status == BitmapSuccess)
            x.free(data);
        throw WorkCancelled{};
    }
    progress.checkpoint(1, 1);
    reading = readingOf(outcome, bytes, data);
    if (outcome.status == BitmapSuccess)
        x.free(data);
    return reading;
}

LibX11Reader::~LibX11Reader() {
    // A helper whose reading is not taken is ended.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (result_)
        ::munmap(result_, resultSize_);
}

bool LibX11Reader::begin(std::string_view bytes, int file) {
    bytes_ = bytes;
#if defined(__GLIBC__)
    if (!__libc_single_threaded || refusalBeforeReading(bytes))
        return false;
    const std::size_t size = kPictureOffset + bytes.size();
    void *result = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (result == MAP_FAILED)
        return false;
    new (result) SharedResult;
    const pid_t pid = ::fork();
    if (pid == 0)
        runHelper(bytes, file, result, bytes.size());
    if (pid < 0) {
        ::munmap(result, size);
        return false;
    }
    pid_ = pid;
    result_ = result;
    resultSize_ = size;
    return true;
#else
    (void)file;
    return false;
#endif
}

StandardReading LibX11Reader::finish() {
    if (pid_ <= 0)
        return readXbmWithLibX11(bytes_);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    StandardReading reading;
    const auto *shared = static_cast<const SharedResult *>(result_);
    // With SIGCHLD ignored (a disposition that a program inherits from its
    // parent) the helper is not waited for: waitpid returns ECHILD once it
    // has ended, and its reading tells whether it was made.
    const bool helperDone =
        ended > 0 ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
    if (helperDone && shared->read)
        reading = readingOf(shared->outcome, bytes_,
                            static_cast<const unsigned char *>(result_) + kPictureOffset);
    else
        // The helper did not read (libX11 not loaded there, or it ended
        // before): the reading is made here, which says why it fails.
        reading = readXbmWithLibX11(bytes_);
    ::munmap(result_, resultSize_);
    result_ = nullptr;
    return reading;
}

} // namespace quiventa
