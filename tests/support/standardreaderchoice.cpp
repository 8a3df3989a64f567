// Linked into a test program, lets the environment choose its standard
// reader before the first test: QUIVENTA_TEST_STANDARD_READER=xlib makes
// readStandardXbm and StandardReader read through libX11, so that the
// program's tables, written for the standard reader, hold libX11 and the
// reading made here to the same expectations.
#include "core/xlib/standardreader.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

const bool chosen = [] {
    const char *reader = std::getenv("QUIVENTA_TEST_STANDARD_READER");
    if (reader == nullptr || std::string_view(reader) != "xlib")
        return false;
    if (!quiventa::setStandardReaderKind(quiventa::StandardReaderKind::Xlib)) {
        std::fprintf(stderr, "this build has no libX11 reader\n");
        std::exit(1);
    }
    return true;
}();

} // namespace
