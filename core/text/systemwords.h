// The system's description of an error number, in English whatever the
// locale: what a report for programs (the JSON) and the core's English
// texts say. A front end words it in the user's language through the C
// library's own catalogue (domain "libc"), as strerror itself would.
#pragma once

#include <cstring>
#include <string>

namespace quiventa {

inline std::string systemErrorWords(int error) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char *words = ::strerrordesc_np(error))
        return words;
    return "Unknown error " + std::to_string(error);
#else
    return std::strerror(error);
#endif
}

} // namespace quiventa
