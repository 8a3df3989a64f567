#include "mappedfile.h"

#include <csignal>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace quiventa {
namespace {

// The message, prepared beforehand: a signal handler may only write().
std::string shrinkMessage;

extern "C" void onBusError(int) {
    const ssize_t ignored = ::write(2, shrinkMessage.data(), shrinkMessage.size());
    (void)ignored;
    ::_exit(2);
}

} // namespace

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
    if (mapped_)
        ::munmap(const_cast<char *>(data_), size_);
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
    fallback_.clear();
}

std::optional<FileError> MappedFile::open(const std::string &path) {
    close();
    OpenedFile file = openRegularFile(path);
    if (file.error)
        return file.error;
    if (file.size == 0)
        return std::nullopt; // nothing to map; an empty text
    // Mapped, not read: the page cache's pages are used as they are, with
    // no copy; the file is read once, from its start.
    void *p = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, file.descriptor, 0);
    if (p == MAP_FAILED) {
        // Some file systems cannot map; read the file instead.
        FileRead read = readFileBytes(path);
        if (read.error)
            return read.error;
        fallback_.assign(read.bytes.view());
        data_ = fallback_.data();
        size_ = fallback_.size();
        return std::nullopt;
    }
    ::madvise(p, file.size, MADV_SEQUENTIAL);
    data_ = static_cast<const char *>(p);
    size_ = file.size;
    mapped_ = true;
    return std::nullopt;
}

void guardAgainstShrinking(const std::string &path) {
    shrinkMessage = "quiventa-check: " + path + " changed while it was read\n";
    struct sigaction action {};
    action.sa_handler = onBusError;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

} // namespace quiventa
