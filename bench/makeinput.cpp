// Writes a benchmark input file: makeinput PATH [WIDTH HEIGHT [crlf|lf]].
#include "xbminput.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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
    // Written in pieces: a file of a gigabyte never is in memory as a whole.
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = true;
    quiventa::bench::forEachXbmPiece(shape, std::size_t{1} << 20, [&](std::string_view piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    });
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
