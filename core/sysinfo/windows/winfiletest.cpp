/*
 * Judges a path by one attribute query, without opening the file.
 */
#include "winfiletest.h"

#include <windows.h>

namespace quiventa {

bool WinFileTest::isPlainFile(const std::string &path) {
    // The call below stops at the first NUL and would test a shorter path.
    if (path.find('\0') != std::string::npos)
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & kNotPlain) == 0;
}

} // namespace quiventa
