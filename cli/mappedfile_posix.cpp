// Files mapped on POSIX: mmap, madvise, and SIGBUS for a file cut short.
#include "mappedfile.h"

#include "language.h"

#include "core/files/descriptorio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace quiventa {
namespace {

// The file each thread reads: SIGBUS goes to the thread that touched the
// missing page, so its handler names that thread's file.
thread_local const std::string *fileBeingRead = nullptr;

// Only write(2) below: what a signal handler may call.
void writeAll(const char *p, std::size_t size) { quiventa::writeAll(STDERR_FILENO, p, size); }

// The handler's message in the user's language, made before any signal
// can come: the words before the file's name, and those after it.
std::string busStart, busEnd, busNoName;

extern "C" void onBusError(int) {
    // Only write() and _exit() here: a signal handler may do little else.
    writeAll(busStart.data(), busStart.size());
    if (const std::string *path = fileBeingRead)
        writeAll(path->data(), path->size());
    else
        writeAll(busNoName.data(), busNoName.size());
    writeAll(busEnd.data(), busEnd.size());
    ::_exit(2);
}

} // namespace

MappedFile::~MappedFile() { close(); }

void MappedFile::unmap() {
    if (mapped_)
        ::munmap(const_cast<char *>(data_), size_);
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
    fallback_.clear();
}

void MappedFile::releaseReadPages(std::size_t end) {
    if (!mapped_)
        return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = std::min(end, size_) / page * page;
    if (length > 0)
        ::madvise(const_cast<char *>(data_), length, MADV_DONTNEED);
}

bool MappedFile::map() {
    void *p = file_->size == 0
                  ? MAP_FAILED
                  : ::mmap(nullptr, file_->size, PROT_READ, MAP_PRIVATE, file_->descriptor, 0);
    if (p == MAP_FAILED)
        return false;
    ::madvise(p, file_->size, MADV_SEQUENTIAL);
    data_ = static_cast<const char *>(p);
    size_ = file_->size;
    mapped_ = true;
    return true;
}

void guardAgainstShrinking(const std::string &path) {
    fileBeingRead = &path;
    static std::once_flag once;
    std::call_once(once, [] {
        // The name's place found by a byte that no message holds.
        const std::string message =
            "quiventa-check: " + cliText("{0} changed while it was read", {"\x01"}) + "\n";
        const std::size_t name = message.find('\x01');
        busStart = message.substr(0, name);
        busEnd = name == std::string::npos ? std::string() : message.substr(name + 1);
        busNoName = cliText("a file");
        struct sigaction action {};
        action.sa_handler = onBusError;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, nullptr);
    });
}

} // namespace quiventa
