// Changes made to a file while a command reads it, for the tests that
// show every reading notices them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace quiventa::testing {

// The file's first bytes rewritten in place, its size kept, with a later
// modification time whatever the clock's steps: only the time tells.
inline void rewriteInPlaceSameSize(const std::string &path) {
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "#define";
    struct ::stat st {};
    ::stat(path.c_str(), &st);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace quiventa::testing
