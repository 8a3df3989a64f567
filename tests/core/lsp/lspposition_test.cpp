// Byte offsets and the protocol's positions in both encodings.
#include "core/lsp/lspposition.h"

#include <gtest/gtest.h>

#include <string>

namespace quiventa::lsp {
namespace {

using Enc = PositionEncoding;

struct PositionCase {
    const char *name;
    std::string text;
    std::size_t offset;
    Position utf8, utf16;
};

// "é" is two bytes and one UTF-16 unit, "€" three and one, "😀" four and
// two (a surrogate pair).
const PositionCase kCases[] = {
    {"start", "ab\ncd", 0, {0, 0}, {0, 0}},
    {"after LF", "ab\ncd", 4, {1, 1}, {1, 1}},
    {"CR LF", "ab\r\ncd", 5, {1, 1}, {1, 1}},
    {"inside CR LF", "ab\r\ncd", 3, {0, 2}, {0, 2}},
    {"lone CR", "ab\rcd", 4, {1, 1}, {1, 1}},
    {"CR CR LF", "a\r\r\nb", 4, {2, 0}, {2, 0}},
    {"two-byte", "\xc3\xa9x", 2, {0, 2}, {0, 1}},
    {"three-byte",
     "a\xe2\x82\xac"
     "b",
     4,
     {0, 4},
     {0, 2}},
    {"surrogate pair",
     "\xf0\x9f\x98\x80"
     "0X01",
     4,
     {0, 4},
     {0, 2}},
    {"inside a sequence",
     "\xf0\x9f\x98\x80"
     "a",
     2,
     {0, 0},
     {0, 0}},
    {"second line, after pair", "x\n\xf0\x9f\x98\x80\xc3\xa9z", 8, {1, 6}, {1, 3}},
    {"past the end", "ab", 9, {0, 2}, {0, 2}},
    {"end after break", "ab\n", 3, {1, 0}, {1, 0}},
};

TEST(LspPosition, OffsetsGivePositionsInBothEncodings) {
    for (const PositionCase &c : kCases) {
        const LineStarts lines(c.text);
        EXPECT_EQ(positionOfOffset(c.text, lines, c.offset, Enc::Utf8), c.utf8) << c.name;
        EXPECT_EQ(positionOfOffset(c.text, lines, c.offset, Enc::Utf16), c.utf16) << c.name;
    }
}

TEST(LspPosition, PositionsGiveOffsetsBack) {
    // Every character boundary of a text of mixed widths and breaks, there
    // and back in both encodings.
    const std::string text = "a\xc3\xa9\r\n\xf0\x9f\x98\x80\rb\xe2\x82\xac\n\nz";
    const LineStarts lines(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (i > 0 && text[i - 1] == '\r' && i < text.size() && text[i] == '\n')
            continue; // inside CR LF: no position of its own
        for (Enc e : {Enc::Utf8, Enc::Utf16})
            EXPECT_EQ(offsetOfPosition(text, lines, positionOfOffset(text, lines, i, e), e), i)
                << "offset " << i;
    }
}

TEST(LspPosition, PositionsOutsideTheTextAreClamped) {
    const std::string text = "ab\r\n\xf0\x9f\x98\x80"
                             "c";
    const LineStarts lines(text);
    // Past a line's end: the line's end, before its break.
    EXPECT_EQ(offsetOfPosition(text, lines, {0, 99}, Enc::Utf16), 2u);
    // Past the last line: the end.
    EXPECT_EQ(offsetOfPosition(text, lines, {7, 0}, Enc::Utf8), text.size());
    // Between the halves of the pair, or inside its bytes: its start.
    EXPECT_EQ(offsetOfPosition(text, lines, {1, 1}, Enc::Utf16), 4u);
    EXPECT_EQ(offsetOfPosition(text, lines, {1, 3}, Enc::Utf8), 4u);
    EXPECT_EQ(offsetOfPosition(text, lines, {1, 2}, Enc::Utf16), 8u);
    EXPECT_EQ(offsetOfPosition(text, lines, {-1, -5}, Enc::Utf8), 0u);
    EXPECT_EQ(offsetOfPosition(text, lines, {1, -5}, Enc::Utf8), 4u);
}

TEST(LspPosition, LinesAndByteColumnsAsTheCheckGivesThem) {
    const std::string text = "\xc3\xa9\xc3\xa9 0X01\r\nab";
    const LineStarts lines(text);
    // Line 1, byte column 6: after two two-byte characters and a blank.
    EXPECT_EQ(positionOfLineColumn(text, lines, 1, 6, Enc::Utf8), (Position{0, 5}));
    EXPECT_EQ(positionOfLineColumn(text, lines, 1, 6, Enc::Utf16), (Position{0, 3}));
    EXPECT_EQ(positionOfLineColumn(text, lines, 2, 2, Enc::Utf16), (Position{1, 1}));
    EXPECT_EQ(positionOfLineColumn(text, lines, 0, 0, Enc::Utf16), (Position{0, 0}));
    // A column past the line stays on it.
    EXPECT_EQ(positionOfLineColumn(text, lines, 1, 50, Enc::Utf8), (Position{0, 9}));
}

} // namespace
} // namespace quiventa::lsp
