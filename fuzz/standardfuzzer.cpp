// Arbitrary bytes read by the standard reading made here and by libX11's
// XReadBitmapFileData: both must give the same outcome (read or refused,
// and why), the same size, hot spot and picture bytes. The places of the
// values must be where Xlib's reading took them: each from its first
// hexadecimal digit to the delimiter that ended it, with no digit between
// one value and the next.
#include "core/xlib/libx11reader.h"
#include "core/xlib/xlibreading.h"
#include "fuzzcheck.h"
#include "tests/support/standardcomparison.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using quiventa::fuzzing::require;

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '}'; }

void checkPlaces(std::string_view bytes, const quiventa::StandardPlaces &places) {
    if (places.values.empty())
        return;
    require(places.dataStart <= bytes.size(), "the data starts within the bytes");
    std::size_t previous = places.dataStart;
    for (const auto &[begin, end] : places.values) {
        require(previous <= begin && begin < end && end <= bytes.size(),
                "the values' places follow one another within the bytes");
        require(isHex(bytes[begin]), "a value begins at a hexadecimal digit");
        require(isDelimiter(bytes[end - 1]), "a value ends past its delimiter");
        for (std::size_t p = previous; p < begin; ++p)
            require(!isHex(bytes[p]), "no digit between two values");
        for (std::size_t p = begin; p + 1 < end; ++p)
            require(!isDelimiter(bytes[p]), "no delimiter within a value");
        previous = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    quiventa::StandardPlaces places;
    const quiventa::StandardReading own = quiventa::readXbmAsXlib(bytes, &places);
    const quiventa::StandardReading xlib = quiventa::readXbmWithLibX11(bytes);
    require(!xlib.failure.starts_with("the standard XBM reader (libX11)"), "libX11 is loaded");
    const std::string difference = quiventa::testing::readingDifference(own, xlib);
    if (!difference.empty())
        std::fprintf(stderr, "%s", difference.c_str());
    require(difference.empty(), "the reading made here is libX11's");
    require(own.ok == (own.refusal == quiventa::StandardRefusal::None),
            "a refusal has a reason, a reading none");
    checkPlaces(bytes, places);
    return 0;
}
