// Decodes one XBM file as a whole process, the way the benchmark script
// times it beside netpbm's xbmtopbm: decodefile PATH prints the width and
// the number of decoded bytes.
//
// The file is mapped rather than read where the system allows it: reading
// 13 MB into fresh memory costs more than decoding it.
#include "core/xbm/xbmreader.h"

#include <cstdio>
#include <string>
#include <string_view>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define QUIVENTA_HAVE_MMAP 1
#endif

namespace {

int decode(std::string_view text) {
    const quiventa::XbmDigits image = quiventa::parseXbmText(text);
    std::printf("width %d, %zu bytes\n", image.width, image.digits.size() / 2);
    return 0;
}

int decodeByReading(const char *path) {
    std::FILE *in = std::fopen(path, "rb");
    if (!in) {
        std::perror(path);
        return 1;
    }
    std::string text;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, got);
    const bool failed = std::ferror(in);
    std::fclose(in);
    if (failed) {
        std::perror(path);
        return 1;
    }
    return decode(text);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
#ifdef QUIVENTA_HAVE_MMAP
    const int fd = open(argv[1], O_RDONLY);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;
#endif
        void *mapped = mmap(nullptr, size, PROT_READ, flags, fd, 0);
        close(fd);
        if (mapped != MAP_FAILED) {
            const int status = decode(std::string_view(static_cast<const char *>(mapped), size));
            munmap(mapped, size);
            return status;
        }
    } else if (fd >= 0) {
        close(fd);
    }
#endif
    return decodeByReading(argv[1]);
}
