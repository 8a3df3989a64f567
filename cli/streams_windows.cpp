// The standard streams on Windows: the handles GetStdHandle gives,
// written with WriteFile, so that no byte is translated on the way (the C
// run-time's own descriptors are put in binary mode by main_windows.cpp).
#include "streams.h"
#include "streamsystem.h"

#include <algorithm>
#include <cerrno>

#include <windows.h>

namespace quiventa {

// "-" alone: Windows has no /dev/stdout; its console (CONOUT$) is a
// device, which the safe writer refuses.
int standardStreamFor(const std::string &out) { return out == "-" ? 1 : -1; }

bool writeStandardBytes(int stream, const void *data, std::size_t size) {
    const HANDLE handle = ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(handle, p, piece, &written, nullptr)) {
            const DWORD error = ::GetLastError();
            errno = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA          ? EPIPE
                    : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                                  : EIO;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

// Both slashes separate folders on Windows, and a drive ("C:name") ends
// at its colon.
std::size_t nameStartOf(const std::string &path) { return path.find_last_of("/\\:") + 1; }

} // namespace quiventa
