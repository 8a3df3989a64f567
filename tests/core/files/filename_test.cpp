// File names as bytes: through UTF-16 (the window's QString) and back
// without a byte lost, and on one line of a report.
#include "core/files/filename.h"

#include <gtest/gtest.h>

#include <string>

using namespace quiventa;

namespace {

// Names that are UTF-8 and names that are not: each comes back as it was.
TEST(FileName, RoundTripsThroughUtf16) {
    const struct {
        std::string bytes;
        bool utf8;
        std::size_t units; // UTF-16 code units
    } cases[] = {
        {"plain.xbm", true, 9},
        {"bad\xff\xfename.xbm", false, 13},
        {"gr\xc3\xbc\xc3\x9f.xbm", true, 8},       // two 2-byte characters
        {"\xe2\x82\xac\xf0\x9f\x98\x80", true, 3}, // a 3-byte and a 4-byte (a pair)
        {"\xed\xb2\x80", false, 3},                // a surrogate's UTF-8: three bytes
        {"\xc0\xaf", false, 2},                    // an overlong '/'
        {"\xf4\x90\x80\x80", false, 4},            // past U+10FFFF
        {"cut\xe2\x82", false, 5},                 // a sequence cut short
        {"\x80lead", false, 5},                    // a lone continuation byte
        {std::string("nul\0inside", 10), true, 10},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.utf8) << c.bytes;
        const std::u16string utf16 = fileNameToUtf16(c.bytes);
        EXPECT_EQ(utf16.size(), c.units) << c.bytes;
        EXPECT_EQ(fileNameFromUtf16(utf16), c.bytes) << c.bytes;
    }
    // A byte that is not UTF-8 becomes U+DC00 + the byte.
    EXPECT_EQ(fileNameToUtf16("a\xff"), (std::u16string{u'a', char16_t(0xDCFF)}));
    // A lone surrogate that no name gives becomes U+FFFD.
    EXPECT_EQ(fileNameFromUtf16(std::u16string{char16_t(0xD800), u'x'}), "\xef\xbf\xbdx");
}

TEST(FileName, EscapedForALineAndAsAscii) {
    const struct {
        std::string bytes, line, ascii;
    } cases[] = {
        {"plain.xbm", "plain.xbm", "plain.xbm"},
        {"two\nlines.xbm", "two\\nlines.xbm", "two\\x0alines.xbm"},
        {"tab\there\r", "tab\\there\\r", "tab\\x09here\\x0d"},
        {"bell\x07\x7f", "bell\\x07\\x7f", "bell\\x07\\x7f"},
        {"back\\slash", "back\\\\slash", "back\\\\slash"},
        {"bad\xff\xfe", "bad\xff\xfe", "bad\\xff\\xfe"},
        {"gr\xc3\xbc", "gr\xc3\xbc", "gr\\xc3\\xbc"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fileNameForLine(c.bytes), c.line);
        EXPECT_EQ(fileNameEscaped(c.bytes), c.ascii);
    }
}

} // namespace
