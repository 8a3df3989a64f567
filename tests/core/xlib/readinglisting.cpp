// Lists the standard reading (readXbmAsXlib) of every file in the folders
// named on the command line: one line a file, with its outcome, refusal,
// size, hot spot, the number of values read and a hash of the picture's
// bytes and of the values' places. Built for Linux and for Windows
// (mingw-w64, run under Wine by wine_test.sh), so that the two listings,
// compared, show the Windows build reading as the Linux one, which
// xlibreading_tests hold to libX11.
#include "core/xlib/xlibreading.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// FNV-1a, 64 bits.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = argv[i];
        std::vector<std::filesystem::path> files;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto &path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            quiventa::StandardPlaces places;
            const quiventa::StandardReading r = quiventa::readXbmAsXlib(bytes, &places);
            Hash data, placed;
            for (const std::uint8_t byte : r.data)
                data.add(byte);
            for (const auto &[begin, end] : places.values) {
                placed.add(begin);
                placed.add(end);
            }
            std::printf("%s/%s ok=%d refusal=%d at=%lld %dx%d hot=%d,%d values=%zu data=%016llx "
                        "places=%016llx %s\n",
                        folder.filename().string().c_str(), path.filename().string().c_str(),
                        r.ok ? 1 : 0, static_cast<int>(r.refusal),
                        static_cast<long long>(r.failureOffset), r.width, r.height, r.xHot, r.yHot,
                        places.values.size(), static_cast<unsigned long long>(data.value),
                        static_cast<unsigned long long>(placed.value), r.failure.c_str());
        }
    }
    return 0;
}
