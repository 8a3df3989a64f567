// The one place that uses Xlib: XReadBitmapFileData reads a file by name
// and needs no display connection.
//
// libX11 is loaded when the first file is checked, not when the program
// starts: it brings five more libraries with it, which cost a rendering
// run (which never reads through Xlib) a millisecond of its start.
#include "standardreader.h"

#include "core/xlib/xlibheader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <mutex>
#include <stop_token>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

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

const char *failureText(int status) {
    switch (status) {
    case BitmapOpenFailed:
        return "the standard XBM reader could not open the text";
    case BitmapFileInvalid:
        return "the standard XBM reader refuses the text: it is not a valid XBM file";
    case BitmapNoMemory:
        return "the standard XBM reader ran out of memory";
    default:
        return "the standard XBM reader refuses the text";
    }
}

// XReadBitmapFileData and XFree from libX11, once for the process.
struct Xlib {
    decltype(&XReadBitmapFileData) readBitmapFileData = nullptr;
    decltype(&XFree) free = nullptr;
    std::string failure;
};

const Xlib &xlib() {
    static Xlib functions;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        void *library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            functions.failure =
                std::string("the standard XBM reader (libX11) cannot be loaded: ") + ::dlerror();
            return;
        }
        functions.readBitmapFileData = reinterpret_cast<decltype(&XReadBitmapFileData)>(
            ::dlsym(library, "XReadBitmapFileData"));
        functions.free = reinterpret_cast<decltype(&XFree)>(::dlsym(library, "XFree"));
        if (!functions.readBitmapFileData || !functions.free)
            functions.failure = "the standard XBM reader (libX11) lacks XReadBitmapFileData";
    });
    return functions;
}

} // namespace

StandardReading readStandardXbm(std::string_view bytes, const WorkProgress &progress) {
    progress.checkpoint(0, 1);
    StandardReading reading;
    const Xlib &x = xlib();
    if (!x.failure.empty()) {
        reading.failure = x.failure;
        return reading;
    }
    // A size that the text cannot hold is refused before Xlib would ask
    // malloc for it: the reading would fail (or, past Xlib's count, show
    // nothing) all the same.
    if (const auto allocation = xlibAllocation(bytes);
        allocation && (*allocation > INT32_MAX || *allocation > bytes.size())) {
        reading.failure = "the standard XBM reader would need " + std::to_string(*allocation) +
                          " bytes for the declared size, more than the text holds";
        return reading;
    }
    const MemoryFile file(bytes);
    if (!file.ok()) {
        reading.failure =
            std::string("cannot hand the text to the standard XBM reader: ") + std::strerror(errno);
        return reading;
    }
    unsigned int width = 0, height = 0;
    unsigned char *data = nullptr;
    int xHot = -1, yHot = -1;
    int status = BitmapOpenFailed;
    {
        const std::stop_callback stopReading(progress.stopToken(),
                                             [&file] { file.cutToNothing(); });
        status = x.readBitmapFileData(file.path().c_str(), &width, &height, &data, &xHot, &yHot);
    }
    if (progress.stopRequested()) {
        if (status == BitmapSuccess)
            x.free(data);
        throw WorkCancelled{};
    }
    progress.checkpoint(1, 1);
    if (status != BitmapSuccess) {
        reading.failure = failureText(status);
        // Where and why, as Xlib's reading of the header and the values
        // tells it.
        if (status == BitmapFileInvalid) {
            if (const auto refusal = xlibRefusal(bytes)) {
                reading.failure = refusal->reason;
                reading.failureOffset = refusal->offset;
            }
        }
        return reading;
    }
    // Xlib counts the bytes of the picture in a 32-bit int: for a declared
    // size of 2 GiB or more its count goes negative or wraps, and it reads
    // none of the data or too little, yet reports success with that size.
    // Every byte it does read takes at least two characters (a digit and
    // the delimiter after it), so a size that the text cannot hold shows
    // no picture either. Such readings count as refused.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 7) / 8;
    const std::uint64_t size = rowBytes * height;
    if (width > INT32_MAX - 16 || height > INT32_MAX || (rowBytes + 1) * height > INT32_MAX ||
        size > bytes.size()) {
        x.free(data);
        reading.failure = "the standard XBM reader reports a size of " + std::to_string(width) +
                          " x " + std::to_string(height) + " that the text cannot hold";
        return reading;
    }
    reading.ok = true;
    reading.width = static_cast<int>(width);
    reading.height = static_cast<int>(height);
    reading.xHot = xHot;
    reading.yHot = yHot;
    reading.data.assign(data, data + size);
    x.free(data);
    return reading;
}

} // namespace quiventa
