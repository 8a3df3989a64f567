#include "core/xbm/usualblock.h"
#include "core/xbm/xbmreader.h"
#include "tests/support/literalreader.h"
#include "tests/support/sampleimages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using quiventa::getBinary;
using quiventa::getHexadecimal;
using quiventa::parseXbmText;
using quiventa::XbmDigits;
using quiventa::testing::kBlackRows;
using quiventa::testing::kWhiteByte;
using quiventa::testing::kWorkedExample;
using quiventa::testing::SampleImage;
namespace literal = quiventa::testing::literal;

namespace {

// Joins lines with CR LF, the text box's line break.
std::string crlf(const std::vector<std::string> &lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// The usual three header lines followed by the given data lines.
std::string xbm(int width, const std::vector<std::string> &data) {
    std::vector<std::string> lines = {"#define t_width " + std::to_string(width),
                                      "#define t_height 2", "static unsigned char t_bits[] = {"};
    lines.insert(lines.end(), data.begin(), data.end());
    return crlf(lines);
}

struct ReaderCase {
    const char *name;
    std::string text;
    std::int32_t width;
    std::string digits;
};

void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.name; }

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, DecodesWidthAndDigits) {
    const ReaderCase &c = GetParam();
    const XbmDigits result = parseXbmText(c.text);
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.digits, c.digits);
    // The shared model of the rules, which the randomised comparisons below
    // and the fuzz target trust, gives the same on every case, so that a
    // fault in it cannot hide one of the reader's.
    EXPECT_EQ(literal::width(c.text), c.width);
    EXPECT_EQ(literal::digits(c.text), c.digits);
}

ReaderCase fromSample(const SampleImage &image) {
    return {image.name, image.text, image.width, image.digits};
}

const std::string &kWorked = kWorkedExample.text;

INSTANTIATE_TEST_SUITE_P(
    Rules, ReaderTest,
    ::testing::Values(
        // The sample images that the painter's and the windows' tests use.
        fromSample(kWorkedExample), fromSample(kBlackRows), fromSample(kWhiteByte),
        ReaderCase{"TrailingLineBreakChangesNothing", kWorked + "\r\n", 12, "8010D5F0"},
        ReaderCase{"DigitInNameIgnored", crlf({"#define img2_width 16", "", "", "0x01,"}), 16,
                   "80"},
        ReaderCase{"LastNumberOnLineWins", crlf({"#define w_width 16 /* 2 */", "", "", "0x01,"}), 2,
                   "80"},
        ReaderCase{"LeadingZeros", crlf({"#define w_width 0016", "", "", "0x01,"}), 16, "80"},
        ReaderCase{"NoDigitsGiveWidthZero", crlf({"#define w_width", "", "", "0x01,"}), 0, "80"},
        ReaderCase{"HugeWidthSaturates",
                   crlf({"#define w_width 99999999999999999999999999", "", "", ""}),
                   quiventa::kMaxWidth, ""},
        ReaderCase{
            "LoneLineFeedsMakeOneLine",
            "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01, 0x03 };\n", 3,
            ""},
        ReaderCase{"OneLine", "#define t_width 8", 8, ""},
        ReaderCase{"ThreeLines", crlf({"#define t_width 8", "x", "0x01, 0x02,"}), 8, ""},
        ReaderCase{"EntriesOnDeclarationLineAreLost",
                   crlf({"#define t_width 8", "#define t_height 2",
                         "static char t_bits[] = { 0x01,", "0x02 };"}),
                   8, "40"},
        ReaderCase{"HotSpotLinesJoinTheData",
                   crlf({"#define t_width 8", "#define t_height 2", "#define t_x_hot 1",
                         "#define t_y_hot 1", "static char t_bits[] = {", "0x01, 0x80};"}),
                   8, "8801"},
        ReaderCase{"CapitalXPrefixStays", xbm(8, {"0XAB,"}), 8, "D0"},
        ReaderCase{"TabStaysInEntry", xbm(8, {"\t0xAB,"}), 8, "DD"},
        ReaderCase{"MissingCommaJoinsEntries", xbm(8, {"0x01, 0x02", "0x03, 0x04,"}), 8, "80C020"},
        ReaderCase{"CommaBeforeBraceGivesEmptyEntry", xbm(8, {"0x01, 0x02, };"}), 8, "8040"},
        ReaderCase{"SpacedBraceSemicolon", xbm(8, {"0x01 } ;"}), 8, "00"},
        ReaderCase{"SixteenBitEntryUsesEnds", xbm(16, {"0x12AB,"}), 16, "D8"},
        ReaderCase{"OneCharacterEntry", xbm(8, {"0x5,"}), 8, "AA"},
        ReaderCase{"NoHexAtEitherEnd", xbm(8, {"zz, xq,,"}), 8, ""},
        ReaderCase{"NonAsciiIsNoDigit",
                   xbm(8, {"0x\xC3\xA9"
                           "1, 0x2\xE2\x82\xAC,"}),
                   8, "8844"},
        // Removals act on what earlier removals left: a CR LF formed where a
        // line ending in CR meets one starting with LF, and a 0x formed once
        // a "};" between its characters is gone.
        ReaderCase{"CrLfFormedByJoining", xbm(8, {"0\r", "\nx01,"}), 8, "80"},
        // ... and at an entry's end, where it decides the last character:
        // 12 gives 48; with the CR LF still there the entry would end in LF
        // and read as 1 alone, 88.
        ReaderCase{"CrLfFormedAtAnEntrysEnd", xbm(8, {"0x12\r", "\n, 0x01,"}), 8, "4880"},
        ReaderCase{"PrefixFormedByRemovedBrace", xbm(8, {"0};x01,"}), 8, "80"},
        ReaderCase{"OnlyOnePassPerRemoval", xbm(8, {"00xx1,"}), 8, "80"}),
    [](const auto &info) { return std::string(info.param.name); });

// The rules read literally, on the whole text at once (tests/support/
// literalreader.h). The reader works entry by entry with a fast path; both
// must always agree.

TEST(ReaderAgreesWithLiteralRules, OnRandomTextsOfTheSignificantCharacters) {
    const std::string alphabet = "0x}; ,\r\n\r\nAbf9Gg\t0x, 0x";
    std::mt19937 random(20261222);
    for (int round = 0; round < 20000; ++round) {
        std::string text = "#define a_width 8\r\n\r\n{\r\n";
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const XbmDigits result = parseXbmText(text);
        ASSERT_EQ(result.digits, literal::digits(text)) << "text: " << text;
        ASSERT_EQ(result.width, literal::width(text)) << "text: " << text;
    }
}

// Usual layouts, long enough for the reader's batches, with a few random
// changes of the significant characters: the fast paths for entries inside
// a line and at a line's start must hand over to the exact path wherever a
// change breaks their shape.
TEST(ReaderAgreesWithLiteralRules, OnUsualLayoutsWithRandomChanges) {
    const std::string changes = "0x}; ,\r\n\tAbf9Gg";
    const char *hex = "0123456789abcdefABCDEF";
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string header =
            "#define a_width 8\r\n#define a_height 8\r\nstatic char a_bits[] = {\r\n";
        std::string text = header;
        const int entries = static_cast<int>(random() % 700);
        const int perLine = 1 + static_cast<int>(random() % 14);
        const std::string indent(random() % 4, ' ');
        for (int i = 0; i < entries; ++i) {
            text += i % perLine == 0 ? indent : " ";
            text += "0x";
            text += hex[random() % 22];
            text += hex[random() % 22];
            text += i + 1 == entries ? "};" : (i + 1) % perLine == 0 ? ",\r\n" : ",";
        }
        for (int change = static_cast<int>(random() % 4); change > 0; --change) {
            const std::size_t at = header.size() + random() % (text.size() - header.size() + 1);
            const char c = changes[random() % changes.size()];
            switch (random() % 3) {
            case 0:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
            }
        }
        ASSERT_EQ(parseXbmText(text).digits, literal::digits(text)) << "text: " << text;
    }
}

// The parallel reading, taken on small texts with its threshold lowered:
// usual layouts with random changes (commas among them, where the parts
// are cut) read on several cores as on one, and as the literal rules read
// them. Its parts end right after a comma, so an entry cut there would show.
TEST(ParallelReading, GivesTheDigitsOfOneCore) {
    const std::string changes = "0x}; ,,,\r\n\tAbf9Gg";
    const char *hex = "0123456789abcdefABCDEF";
    std::mt19937 random(20251224);
    for (int round = 0; round < 400; ++round) {
        std::string text =
            "#define a_width 8\r\n#define a_height 8\r\nstatic char a_bits[] = {\r\n";
        const std::size_t header = text.size();
        const int entries = static_cast<int>(random() % 3000);
        for (int i = 0; i < entries; ++i) {
            text += i % 12 == 0 ? "   0x" : " 0x";
            text += hex[random() % 22];
            text += hex[random() % 22];
            text += i + 1 == entries ? "};" : (i + 1) % 12 == 0 ? ",\r\n" : ",";
        }
        for (int change = static_cast<int>(random() % 30); change > 0; --change) {
            const std::size_t at = header + random() % (text.size() - header + 1);
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                        changes[random() % changes.size()]);
        }
        quiventa::setParallelReadingThreshold(1 + random() % 64);
        const XbmDigits parallel = parseXbmText(text);
        quiventa::setParallelReadingThreshold(SIZE_MAX);
        const XbmDigits oneCore = parseXbmText(text);
        quiventa::setParallelReadingThreshold(quiventa::kParallelReadingBytes);
        ASSERT_EQ(parallel, oneCore) << "text: " << text;
        ASSERT_EQ(parallel.digits, literal::digits(text)) << "text: " << text;
    }
}

// The parallel reading with its cuts put at every place of small texts
// that hold each kind of place a cut can land on: inside a CR LF, inside an
// entry (its prefix, its digits, a CR LF it holds), on the header's lines
// (which hold commas here), on a line longer than a part, inside a CR LF
// that the removals form, by runs of commas whose empty entries give
// nothing (parts with fewer digits than their room), and in data denser in
// entries than usual (read on one core). Each cut is moved to just after
// the next comma; the digits must be those of one core and of the rules
// read literally.
TEST(ParallelReader, GivesTheDigitsOfOneCoreWhereverItIsCut) {
    const std::string header =
        "#define a_width 8, 9\r\n#define a, height 8\r\nstatic char a[] = {,\r\n";
    const std::vector<std::string> texts = {
        header + "   0x01, 0xa2, 0x3B,\r\n   0x04, 0x05, 0xFF,\r\n   0x80, 0x7e };",
        header + "0x\r\n12, 0\r\nx34,\r\n 0x5\r\n6, 0x78\r\n,0x9A};\r\n",
        header + "0x12\r\r\n\n, 0\r\r\n\nx34, 0};x56, 00xx7,",
        header + " 0x01," + std::string(90, ' ') + "0x02 0x03 0x04" + std::string(40, 'z') +
            ", 0x05,",
        header + ",, 0x01,,,, 0x02, ,\r\n,, 0x03,,",
        header + "1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,",
        header + "0x01, 0x02,",
        header + ",",
        header,
        "#define a_width 8\r\nno, data, yet",
    };
    for (const std::string &text : texts) {
        quiventa::setParallelReadingThreshold(SIZE_MAX);
        const XbmDigits oneCore = parseXbmText(text);
        quiventa::setParallelReadingThreshold(quiventa::kParallelReadingBytes);
        ASSERT_EQ(oneCore.digits, literal::digits(text)) << "text: " << text;
        for (std::size_t at = 0; at <= text.size() + 1; ++at) {
            ASSERT_EQ(quiventa::parseXbmTextInParts(text, {at}), oneCore)
                << "cut near " << at << " of: " << text;
            for (const std::size_t apart : {0, 1, 2, 5, 13})
                ASSERT_EQ(quiventa::parseXbmTextInParts(text, {at + apart, at, at + 2 * apart}),
                          oneCore)
                    << "cuts near " << at << " and " << apart << " apart, of: " << text;
        }
    }
}

// Random texts of usual entries with random changes, long lines and runs
// of commas among them, read as parseXbmText reads a large text (its
// threshold lowered) in a random number of parts: the same digits as on
// one core.
TEST(ParallelReader, GivesTheDigitsOfOneCoreInAnyNumberOfParts) {
    const std::string changes = "0x}; ,,,\r\n\r\n\tAbf9Gg";
    const char *hex = "0123456789abcdefABCDEF";
    std::mt19937 random(20261224);
    for (int round = 0; round < 300; ++round) {
        std::string text =
            "#define a_width 8\r\n#define a_height 8\r\nstatic char a_bits[] = {\r\n";
        const std::size_t header = text.size();
        const int entries = static_cast<int>(random() % 2000);
        const int perLine = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < entries; ++i) {
            text += i % perLine == 0 ? "  0x" : " 0x";
            text += hex[random() % 22];
            text += hex[random() % 22];
            if (random() % 200 == 0)
                text += std::string(random() % 3000, ' ');
            text += i + 1 == entries ? "};" : (i + 1) % perLine == 0 ? ",\r\n" : ",";
        }
        for (int change = static_cast<int>(random() % 40); change > 0; --change) {
            const std::size_t at = header + random() % (text.size() - header + 1);
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                        changes[random() % changes.size()]);
        }
        quiventa::setParallelReadingThreshold(SIZE_MAX);
        const XbmDigits oneCore = parseXbmText(text);
        quiventa::setParallelReadingThreshold(0);
        quiventa::setParallelReadingParts(2 + static_cast<unsigned>(random() % 23));
        const XbmDigits parallel = parseXbmText(text);
        quiventa::setParallelReadingParts(0);
        quiventa::setParallelReadingThreshold(quiventa::kParallelReadingBytes);
        ASSERT_EQ(parallel, oneCore) << "text: " << text;
        ASSERT_EQ(parallel.digits, literal::digits(text)) << "text: " << text;
    }
}

// Parses a copy held in memory of exactly its size, so that a read past
// its end is seen by the address sanitizer of the checked build.
XbmDigits parseExactly(const std::string &text) {
    const auto exact = std::make_unique<char[]>(text.size());
    std::memcpy(exact.get(), text.data(), text.size());
    return parseXbmText(std::string_view(exact.get(), text.size()));
}

// The fast paths take eight entries inside a line at a time and pass over
// a line's break and indentation; one change of a significant character at
// any place of a usual layout, or one inserted or removed there, must hand
// over to the exact path at that place and nowhere else.
TEST(ReaderAgreesWithLiteralRules, AfterOneChangeAnywhereInAUsualLayout) {
    const std::string changes = std::string("0x}; ,\r\n\tAbf9Gg\x80") + '\0';
    std::mt19937 random(42);
    for (const char *indent : {"   ", " ", ""}) {
        std::string text =
            "#define a_width 8\r\n#define a_height 8\r\nstatic char a_bits[] = {\r\n";
        const std::size_t header = text.size();
        // The last line holds eight entries, the last one ending in "};".
        for (int i = 0; i < 32; ++i) {
            text += i % 12 == 0 ? indent : " ";
            text += "0x";
            text += "0123456789abcdefABCDEF"[random() % 22];
            text += "0123456789abcdefABCDEF"[random() % 22];
            text += i == 31 ? "};" : i % 12 == 11 ? ",\r\n" : ",";
        }
        for (std::size_t at = header; at <= text.size(); ++at)
            for (const char c : changes) {
                std::string replaced = text, inserted = text, removed = text;
                inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), c);
                if (at < text.size()) {
                    replaced[at] = c;
                    removed.erase(at, 1);
                }
                for (const std::string *changed : {&replaced, &inserted, &removed})
                    ASSERT_EQ(parseExactly(*changed).digits, literal::digits(*changed))
                        << "text: " << *changed;
            }
    }
}

// A paste can end anywhere, also inside a block of entries or a line's
// indentation.
TEST(ReaderAgreesWithLiteralRules, OnEveryCutOfAUsualLayout) {
    std::string text = "#define a_width 8\r\n#define a_height 8\r\nstatic char a_bits[] = {\r\n";
    for (int i = 0; i < 40; ++i) {
        text += i % 12 == 0 ? "   0x" : " 0x";
        text += "0123456789abcdef"[i % 16];
        text += "fedcba9876543210"[i % 16];
        text += i == 39 ? "};\r\n" : i % 12 == 11 ? ",\r\n" : ",";
    }
    for (std::size_t cut = 1; cut <= text.size(); ++cut) {
        const std::string piece = text.substr(0, cut);
        ASSERT_EQ(parseExactly(piece).digits, literal::digits(piece)) << "cut " << cut;
    }
}

// The reader's tests run twice, with the vector path and without it
// (QUIVENTA_NO_SIMD): each run must really take the path that it is meant
// to check.
TEST(ReaderVectorPath, IsOnWhereTheProcessorHasItUnlessSwitchedOff) {
    using quiventa::reading::VectorPath;
    const char *off = std::getenv("QUIVENTA_NO_SIMD");
    if (off != nullptr && off[0] != '\0') {
        EXPECT_EQ(quiventa::reading::vectorPath(), VectorPath::Plain);
        return;
    }
#if defined(QUIVENTA_X86) && (defined(__GNUC__) || defined(__clang__))
    EXPECT_EQ(quiventa::reading::vectorPath(),
              __builtin_cpu_supports("ssse3") ? VectorPath::Ssse3 : VectorPath::Plain);
#elif defined(QUIVENTA_X86)
    GTEST_SKIP() << "the processor's features are read here with GCC's or clang's built-ins";
#else
    EXPECT_EQ(quiventa::reading::vectorPath(), VectorPath::Plain);
#endif
}

TEST(Lookups, GetBinaryAndGetHexadecimalAreInverseTables) {
    const char *hex = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
        std::string bits;
        for (int b = 3; b >= 0; --b)
            bits += (v >> b) & 1 ? '1' : '0';
        EXPECT_EQ(getBinary(std::string(1, hex[v])), bits);
        EXPECT_EQ(getHexadecimal(bits), std::string(1, hex[v]));
    }
    for (const char *other : {"a", "f", "G", "", "00", " "})
        EXPECT_EQ(getBinary(other), "") << other;
    for (const char *other : {"", "101", "10101", "0 00", "000a"})
        EXPECT_EQ(getHexadecimal(other), "") << other;
}

} // namespace
