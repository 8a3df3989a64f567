// Writes a benchmark input file: makeinput PATH [WIDTH HEIGHT [crlf|lf]].
#include "xbminput.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PATH [WIDTH HEIGHT [crlf|lf]]\n", argv[0]);
        return 2;
    }
    quiventa::bench::XbmTextShape shape;
    if (argc >= 4) {
        shape.width = std::atoi(argv[2]);
        shape.height = std::atoi(argv[3]);
    }
    if (argc == 5)
        shape.lineBreak = std::string(argv[4]) == "lf" ? "\n" : "\r\n";
    const std::string text = quiventa::bench::makeXbmText(shape);
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
