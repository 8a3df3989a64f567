// The text of a mapped file: the mapping itself when the bytes are their
// own text, otherwise made a piece at a time with the pieces' pages given
// back, and then the same text as textAsPasted makes of the whole.
#include "cli/mappedfile.h"

#include "core/text/pastedtext.h"
#include "tests/support/temporaryfolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace quiventa;

namespace {

// Several megabytes of the pieces that the conversion changes or must
// keep whole, at random, so that its cuts (after a line feed past every
// megabyte) fall beside each of them: line breaks of every kind,
// byte-order marks (dropped only at the start), U+2028, a two-byte
// character, invalid and truncated sequences, ordinary entries.
std::string mixedBytes(unsigned seed, bool startWithMark) {
    const char *const pieces[] = {"\n",       "\r",   "\r\n",     "\xEF\xBB\xBF", "\xE2\x80\xA8",
                                  "\xC3\xA9", "\xFF", "\xE2\x80", " 0x1f,",       "a"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string bytes = startWithMark ? "\xEF\xBB\xBF" : "";
    while (bytes.size() < (3u << 20) + 12345)
        bytes += pieces[pick(random)];
    return bytes;
}

TEST(MappedFileText, IsTheTextOfTheWholeFile) {
    const quiventa::testing::TemporaryFolder folder; // removed however the test ends
    std::string own = "#define t_width 8\r\n";
    while (own.size() < (2u << 20))
        own += " 0x1f, 0xe9,\r\n";
    const std::string cases[] = {mixedBytes(1, true), mixedBytes(2, false), own, std::string("\n"),
                                 std::string()};
    for (const std::string &bytes : cases) {
        const std::string path = folder.write("mapped.xbm", bytes);
        MappedFile mapped;
        ASSERT_FALSE(mapped.open(path));
        std::string storage;
        const std::string_view text = mapped.text(storage);
        EXPECT_TRUE(text == textAsPasted(bytes)) << bytes.size();
        // The bytes given back read again as they were.
        EXPECT_TRUE(mapped.bytes() == bytes);
        if (bytes == own) {
            EXPECT_EQ(text.data(), mapped.bytes().data()); // no copy
        } else if (!bytes.empty()) {
            EXPECT_EQ(text.data(), storage.data());
        }
    }
}

} // namespace
