// Decodes one XBM file as a whole process, the way the benchmark script
// times it beside netpbm's xbmtopbm: decodefile PATH prints the width and
// the number of decoded bytes.
#include "xbm/xbmreader.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    std::FILE *in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::string text;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        const long size = std::ftell(in);
        if (size > 0)
            text.resize(static_cast<std::size_t>(size));
        std::rewind(in);
    }
    const std::size_t got = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    text.resize(got);
    const quiventa::XbmDigits image = quiventa::parseXbmText(text);
    std::printf("width %d, %zu bytes\n", image.width, image.digits.size() / 2);
    return 0;
}
