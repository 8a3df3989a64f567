// Windows' UTF-16 file names as the program's bytes and back: every name,
// a lone surrogate's included, comes back exactly.
#include "core/text/widename.h"

#include <gtest/gtest.h>

#include <string>

using namespace quiventa;

namespace {

TEST(WideName, NamesRoundTripThroughBytes) {
    const struct {
        std::u16string name;
        std::string bytes;
    } cases[] = {
        {u"plain.xbm", "plain.xbm"},
        {u"gr\u00fc\u00df.xbm", "gr\xc3\xbc\xc3\x9f.xbm"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600.xbm", "\xf0\x9f\x98\x80.xbm"}, // a pair: one code point
        {u"C:\\dir\\a b.xbm", "C:\\dir\\a b.xbm"},
        // Lone surrogates, which Windows allows in names: three bytes each.
        {std::u16string{char16_t(0xD800), u'x'}, "\xed\xa0\x80x"},
        {std::u16string{u'x', char16_t(0xDFFF)}, "x\xed\xbf\xbf"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},
        {std::u16string{char16_t(0xD83D)}, "\xed\xa0\xbd"}, // a pair's first half, cut off
        {std::u16string(u"nul\0in", 6), std::string("nul\0in", 6)},
        {u"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(bytesOfWideName(c.name), c.bytes) << c.bytes;
        EXPECT_EQ(wideNameOfBytes(c.bytes), c.name) << c.bytes;
    }
}

// Bytes that no Windows name gives: each byte that starts no sequence is
// U+FFFD, and what follows it is read on.
TEST(WideName, BytesOfNoNameGiveReplacementCharacters) {
    const struct {
        std::string bytes;
        std::u16string name;
    } cases[] = {
        {"a\xff", u"a\uFFFD"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                     // an overlong '/'
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"cut\xe2\x82", u"cut\uFFFD\uFFFD"},               // a sequence cut short
        {"\x80z", u"\uFFFDz"},                             // a lone continuation byte
        {"\xe2\x82\xac\xe0\x80\x80", u"\u20ac\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wideNameOfBytes(c.bytes), c.name) << c.bytes;
}

} // namespace
