// Whole writes on a POSIX file descriptor: a call goes on after
// a signal interrupts it and after a short transfer, so that a pipe or a
// slow device gets every byte or the call says it failed.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace quiventa {

// Writes all `size` bytes; false with errno set when it cannot (EIO for a
// write that takes nothing).
inline bool writeAll(int fd, const void *data, std::size_t size) {
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace quiventa
