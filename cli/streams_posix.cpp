// The standard streams on POSIX: descriptors 1 and 2, and the names that
// Linux gives them.
#include "streams.h"
#include "streamsystem.h"

#include "core/files/descriptorio.h"

#include <unistd.h>

namespace quiventa {

int standardStreamFor(const std::string &out) {
    for (const char *name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
        if (out == name)
            return STDOUT_FILENO;
    for (const char *name : {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"})
        if (out == name)
            return STDERR_FILENO;
    return -1;
}

bool writeStandardBytes(int stream, const void *data, std::size_t size) {
    return writeAll(stream, data, size);
}

std::size_t nameStartOf(const std::string &path) { return path.find_last_of('/') + 1; }

} // namespace quiventa
