// The entry scanner: the places and ends of the entries it gives, the
// header lines it passes over, and the digits its entries make against the
// rules read literally and against parseXbmText's shortcuts.
#include "core/xbm/xbmreader.h"
#include "core/xbm/xbmscanner.h"
#include "tests/support/literalreader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace xbm = quiventa::xbm;
namespace literal = quiventa::testing::literal;

namespace {

const std::string kHead = "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n";

// What the scanner's entries give, appended as parseXbmText appends them.
std::string scannedDigits(std::string_view text) {
    std::string digits;
    xbm::Scanner scanner(text);
    xbm::Entry entry;
    while (scanner.next(entry)) {
        const int byte = xbm::entryByte(entry.ends);
        if (byte >= 0) {
            digits += "0123456789ABCDEF"[byte >> 4];
            digits += "0123456789ABCDEF"[byte & 15];
        }
    }
    return digits;
}

struct EntryCase {
    const char *name;
    std::string data; // after the usual header
    // Each entry as offset in the data, line, column, raw text, then its
    // ends after the removals ("" when empty).
    struct Want {
        std::size_t offset;
        int line, column;
        std::string raw, ends;
        std::size_t length;
    };
    std::vector<Want> entries;
};

void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.name; }

class ScannerEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ScannerEntries, PlacesRawTextAndEnds) {
    const EntryCase &c = GetParam();
    const std::string text = kHead + c.data;
    xbm::Scanner scanner(text);
    xbm::Entry entry;
    std::size_t i = 0;
    while (scanner.next(entry)) {
        ASSERT_LT(i, c.entries.size()) << "one entry too many: " << entry.raw;
        const auto &want = c.entries[i];
        EXPECT_EQ(entry.offset, kHead.size() + want.offset) << i;
        EXPECT_EQ(entry.line, want.line) << i;
        EXPECT_EQ(entry.column, want.column) << i;
        EXPECT_EQ(entry.raw, want.raw) << i;
        const std::string ends =
            entry.ends.empty() ? "" : std::string{entry.ends.first} + entry.ends.last;
        EXPECT_EQ(ends, want.ends) << i;
        EXPECT_EQ(entry.ends.length, want.length) << i;
        EXPECT_EQ(entry.lastInData, i + 1 == c.entries.size()) << i;
        ++i;
    }
    EXPECT_EQ(i, c.entries.size());
}

INSTANTIATE_TEST_SUITE_P(
    Data, ScannerEntries,
    ::testing::Values(EntryCase{"UsualLines",
                                "   0x01, 0xab,\r\n   0x0f };",
                                {{0, 4, 1, "   0x01", "01", 2},
                                 {8, 4, 9, " 0xab", "ab", 2},
                                 {14, 4, 15, "\r\n   0x0f };", "0f", 2}}},
                      EntryCase{"EmptyDataHasNoEntries", "", {}},
                      EntryCase{
                          "EmptyEntriesAndOneCharacter",
                          ",0x5,",
                          {{0, 4, 1, "", "", 0}, {1, 4, 2, "0x5", "55", 1}, {5, 4, 6, "", "", 0}}},
                      // The removals in their order: a CR LF formed by joining, a 0x
                      // formed once "};" is gone, one pass per removal.
                      EntryCase{"RemovalsOnWhatTheOnesBeforeLeft",
                                "0\r\r\n\nx12\r\r\n\n,0};x3, 00xx7",
                                {{0, 4, 1, "0\r\r\n\nx12\r\r\n\n", "12", 2},
                                 {13, 6, 3, "0};x3", "33", 1},
                                 {19, 6, 9, " 00xx7", "07", 3}}},
                      EntryCase{"WhatTheRemovalsLeave",
                                "\t0XAB, 0x12ab, 01 } ;",
                                {{0, 4, 1, "\t0XAB", "\tB", 5},
                                 {6, 4, 7, " 0x12ab", "1b", 4},
                                 {14, 4, 15, " 01 } ;", "0;", 4}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct HeaderCase {
    const char *name;
    std::string text;
    std::int32_t width;
    std::size_t widthColumn; // of the width's first digit, from 1; 0 for none
    std::vector<std::string> lines;
    std::size_t dataStart; // npos when the text ends in the header
};

TEST(ScannerHeader, WidthHeaderLinesAndDataStart) {
    const std::size_t none = std::string::npos;
    const HeaderCase cases[] = {
        {"usual",
         kHead + "0x01",
         8,
         17,
         {"#define t_width 8", "#define t_height 2", "static char t_bits[] = {"},
         kHead.size()},
        {"last number wins",
         "#define w2_width 16 /* 2 */\r\n\r\n\r\n",
         2,
         24,
         {"#define w2_width 16 /* 2 */", "", ""},
         33},
        {"no digit", "#define w_width\r\nx", 0, 0, {"#define w_width", "x"}, none},
        {"lone line feeds make one line", "a 8\nb 9\n\nc", 9, 7, {"a 8\nb 9\n\nc"}, none},
        {"three lines exactly", "1\r\n2\r\n3\r\n", 1, 1, {"1", "2", "3"}, 9},
    };
    for (const HeaderCase &c : cases) {
        const xbm::Header h = xbm::readHeader(c.text);
        EXPECT_EQ(h.width, c.width) << c.name;
        EXPECT_EQ(h.width, literal::width(c.text)) << c.name;
        EXPECT_EQ(h.widthDigits.empty() ? 0 : h.widthDigits.start + 1, c.widthColumn) << c.name;
        ASSERT_EQ(h.lineCount, static_cast<int>(c.lines.size())) << c.name;
        for (int i = 0; i < h.lineCount; ++i) {
            const xbm::HeaderLine &line = h.lines[static_cast<std::size_t>(i)];
            EXPECT_EQ(line.number, i + 1) << c.name;
            EXPECT_EQ(line.text, c.lines[static_cast<std::size_t>(i)]) << c.name;
            EXPECT_EQ(c.text.substr(line.offset, line.text.size()), line.text) << c.name;
        }
        EXPECT_EQ(h.dataStart, c.dataStart) << c.name;
        EXPECT_EQ(h.dataLine, 4) << c.name;
    }
}

// Random texts of the characters that mean something to the rules: the
// scanner's entries make the digits that the rules read literally make,
// and parseXbmText, whose shortcuts pass the scanner by for the usual
// entry, makes them too.
TEST(ScannerAgreesWithLiteralRules, AndParseXbmTextAgreesWithTheScanner) {
    const std::string pieces[] = {"0x", "}",  ";",  "};", " ",      ",",           "\r\n",
                                  "\r", "\n", "\t", "0",  "x",      "X",           "A",
                                  "b",  "f",  "9",  "g",  " 0xab,", "\r\n   0x01,"};
    std::mt19937 random(77);
    for (int round = 0; round < 20000; ++round) {
        std::string text = round % 3 ? kHead : "#define a_width 12\r\n\r\n";
        const int length = static_cast<int>(random() % 30);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        const std::string scanned = scannedDigits(text);
        ASSERT_EQ(scanned, literal::digits(text)) << "text: " << text;
        ASSERT_EQ(quiventa::parseXbmText(text).digits, scanned) << "text: " << text;
    }
}

} // namespace

// Random data that is mostly runs of usual entries, broken by entries of
// other shapes: passUsualEntries passes exactly the entries that next()
// gives as usual ones with a comma after them, as many as it may, and
// leaves the scanner where next() leaves it. (Run with the vector path and
// without it.)
TEST(ScannerPassesUsualEntries, AsNextGivesThem) {
    const std::string pieces[] = {" 0xab,",  " 0x3F,", " 0x00,",   " 0x9e,",  "\r\n   0x01,",
                                  "  0xab,", " 0Xab,", " 0xag,",   " 0xab ,", "\r\n",
                                  " 0xab",   ",",      " 0x1,",    "0xab,",   " 0xAB};",
                                  "\t0xab,", " 0xg0,", " 0x\xab,", "\r 0xab,"};
    std::mt19937 random(78);
    std::uint64_t passedInAll = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = kHead;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            // Runs of one usual piece, long enough for whole blocks.
            const std::size_t piece = random() % 3 ? random() % 4 : random() % std::size(pieces);
            for (int n = static_cast<int>(random() % 12) + 1; n > 0; --n)
                text += pieces[piece];
        }
        // From the data's start and from a few later places.
        xbm::Scanner walker(text);
        xbm::Entry skipped;
        bool walkerDone = false;
        for (int start = 0; start < 4 && !walkerDone; ++start) {
            xbm::Scanner passing(text), stepping(text);
            if (start > 0)
                passing = stepping = xbm::Scanner(text, walker.place());
            const auto most = static_cast<std::uint64_t>(random() % 80);
            const std::uint64_t passed = passing.passUsualEntries(most);
            ASSERT_LE(passed, most);
            passedInAll += passed;
            xbm::Entry entry;
            for (std::uint64_t i = 0; i < passed; ++i) {
                ASSERT_TRUE(stepping.next(entry)) << text;
                ASSERT_TRUE(entry.usual && !entry.lastInData)
                    << "entry " << i << " at " << entry.offset << ": " << text;
            }
            const xbm::ScanPlace a = passing.place(), b = stepping.place();
            ASSERT_EQ(a.offset, b.offset) << text;
            ASSERT_EQ(a.line, b.line) << text;
            ASSERT_EQ(a.lineStart, b.lineStart) << text;
            // Stopped short only before an entry it may not pass; then both
            // give the same entry next.
            xbm::Entry fromPassing, fromStepping;
            const bool more = stepping.next(fromStepping);
            ASSERT_EQ(passing.next(fromPassing), more);
            if (more) {
                if (passed < most) {
                    EXPECT_FALSE(fromStepping.usual && !fromStepping.lastInData) << text;
                }
                EXPECT_EQ(fromPassing.offset, fromStepping.offset);
                EXPECT_EQ(fromPassing.line, fromStepping.line);
                EXPECT_EQ(fromPassing.column, fromStepping.column);
                EXPECT_EQ(fromPassing.raw, fromStepping.raw);
            }
            for (int n = static_cast<int>(random() % 30) + 1; n > 0 && !walkerDone; --n)
                walkerDone = !walker.next(skipped) || skipped.lastInData;
        }
    }
    // The runs were long enough to pass many entries at once.
    EXPECT_GT(passedInAll, 100000u);
}
