#include "core/xbm/bitmappainter.h"

#include "tests/support/countingsurface.h"
#include "tests/support/recordingsurface.h"
#include "tests/support/sampleimages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using quiventa::drawDigits;
using quiventa::drawHexDigit;
using quiventa::XbmDigits;
using quiventa::testing::CountingSurface;
using quiventa::testing::kWorkedExample;
using quiventa::testing::RecordingSurface;
using Calls = std::vector<std::string>;

namespace {

struct Painted {
    Calls calls;
    int penX, penY;
};

Painted paint(std::int32_t width, const std::string &digits) {
    RecordingSurface surface;
    std::int16_t penX = 0, penY = 0;
    drawDigits(XbmDigits{width, digits}, surface, penX, penY);
    return {surface.calls, penX, penY};
}

struct RunCase {
    std::string digit;
    Calls calls;
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.digit; }

class RunTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTable, EachRunSetsItsModeAndIsOneLine) {
    RecordingSurface surface;
    std::int16_t penX = 8, penY = 3;
    EXPECT_TRUE(drawHexDigit(GetParam().digit, surface, penX, penY));
    EXPECT_EQ(surface.calls, GetParam().calls);
    EXPECT_EQ(penX, 12);
    EXPECT_EQ(penY, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, RunTable,
    ::testing::Values(RunCase{"0", {"W", "8-12@3"}}, RunCase{"1", {"W", "8-11@3", "B", "11-12@3"}},
                      RunCase{"2", {"W", "8-10@3", "B", "10-11@3", "W", "11-12@3"}},
                      RunCase{"3", {"W", "8-10@3", "B", "10-12@3"}},
                      RunCase{"4", {"W", "8-9@3", "B", "9-10@3", "W", "10-12@3"}},
                      RunCase{"5", {"W", "8-9@3", "B", "9-10@3", "W", "10-11@3", "B", "11-12@3"}},
                      RunCase{"6", {"W", "8-9@3", "B", "9-11@3", "W", "11-12@3"}},
                      RunCase{"7", {"W", "8-9@3", "B", "9-12@3"}},
                      RunCase{"8", {"B", "8-9@3", "W", "9-12@3"}},
                      RunCase{"9", {"B", "8-9@3", "W", "9-11@3", "B", "11-12@3"}},
                      RunCase{"A", {"B", "8-9@3", "W", "9-10@3", "B", "10-11@3", "W", "11-12@3"}},
                      RunCase{"B", {"B", "8-9@3", "W", "9-10@3", "B", "10-12@3"}},
                      RunCase{"C", {"B", "8-10@3", "W", "10-12@3"}},
                      RunCase{"D", {"B", "8-10@3", "W", "10-11@3", "B", "11-12@3"}},
                      RunCase{"E", {"B", "8-11@3", "W", "11-12@3"}}, RunCase{"F", {"B", "8-12@3"}}),
    [](const auto &info) { return "Digit" + info.param.digit; });

TEST(DrawHexDigit, AnythingOutsideTheTablePaintsNothingAndKeepsThePen) {
    for (const char *other : {"a", "f", "G", "", "00", " "}) {
        RecordingSurface surface;
        std::int16_t penX = 5, penY = 1;
        EXPECT_TRUE(drawHexDigit(other, surface, penX, penY));
        EXPECT_TRUE(surface.calls.empty()) << other;
        EXPECT_EQ(penX, 5);
    }
}

TEST(DrawDigits, WorkedExamplePaintsTwoRowsOfSixteen) {
    const Painted p = paint(kWorkedExample.width, kWorkedExample.digits);
    const Calls expected = {// Row 0: 8 0 1 0
                            "B", "0-1@0", "W", "1-4@0", "W", "4-8@0", "W", "8-11@0", "B", "11-12@0",
                            "W", "12-16@0",
                            // Row 1: D 5 F 0
                            "B", "0-2@1", "W", "2-3@1", "B", "3-4@1", "W", "4-5@1", "B", "5-6@1",
                            "W", "6-7@1", "B", "7-8@1", "B", "8-12@1", "W", "12-16@1"};
    EXPECT_EQ(p.calls, expected);
    EXPECT_EQ(p.penX, 0);
    EXPECT_EQ(p.penY, 2);
}

TEST(DrawDigits, RowLengthIsTheWidthRoundedUpToWholeBytes) {
    EXPECT_EQ(paint(8, "8001").calls, (Calls{"B", "0-1@0", "W", "1-4@0", "W", "4-8@0", "W", "0-4@1",
                                             "W", "4-7@1", "B", "7-8@1"}));
    EXPECT_EQ(paint(20, "0000000").calls.back(), "0-4@1"); // six digits a row
    const Painted mid = paint(16, "FF");
    EXPECT_EQ(mid.calls, (Calls{"B", "0-4@0", "B", "4-8@0"}));
    EXPECT_EQ(mid.penX, 8); // the rest of the row stays untouched
    EXPECT_EQ(mid.penY, 0);
}

TEST(DrawDigits, WidthZeroPaintsAColumnOfOneDigitPerRow) {
    const Painted p = paint(0, "F0");
    EXPECT_EQ(p.calls, (Calls{"B", "0-4@0", "W", "0-4@1"}));
    EXPECT_EQ(p.penY, 2);
}

TEST(DrawDigits, ForeignCharacterIsSkippedButTheRowTestStillRuns) {
    // Width 0: every character ends a row, even one that paints nothing.
    const Painted p = paint(0, "FgF");
    EXPECT_EQ(p.calls, (Calls{"B", "0-4@0", "B", "0-4@2"}));
    EXPECT_EQ(p.penY, 3);
}

TEST(DrawDigits, EmptyDigitsPaintNothing) {
    const Painted p = paint(12, "");
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(p.penX, 0);
    EXPECT_EQ(p.penY, 0);
}

// Images at the 16-bit limits, counted instead of recorded: the line calls,
// where the last one ended and on which row, and where the pen stops.
struct LimitCase {
    const char *name;
    std::int32_t width;
    std::string digits;
    long lines;
    int lastEnd, lastRow;
    int penX, penY;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class PenLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PenLimits, PaintUpToTheLimitAndStopThere) {
    const LimitCase &c = GetParam();
    CountingSurface surface;
    std::int16_t penX = 0, penY = 0;
    drawDigits(XbmDigits{c.width, c.digits}, surface, penX, penY);
    EXPECT_EQ(surface.lines, c.lines);
    EXPECT_EQ(surface.lastEnd, c.lastEnd);
    EXPECT_EQ(surface.lastRow, c.lastRow);
    EXPECT_EQ(penX, c.penX);
    EXPECT_EQ(penY, c.penY);
}

INSTANTIATE_TEST_SUITE_P(DrawDigits, PenLimits,
                         ::testing::Values(
                             // 32760 pixels a row is 8190 digits; two rows, both wrapped.
                             LimitCase{"WidestRowsThatFitWrapCompletely", 32760,
                                       std::string(2 * 8190, '0'), 2 * 8190, 32760, 1, 0, 2},
                             // Width 32768 never wraps before the limit: 8191 digits end at 32764,
                             // the next would end at 32768.
                             LimitCase{"StopsWhereARunWouldEndPastTheLastColumn", 32768,
                                       std::string(9000, 'F'), 8191, 32764, 0, 32764, 0},
                             // One digit a row (width 0): rows 0 to 32767 paint, then the row
                             // advance past the last row stops the painting, the pen after the
                             // last digit.
                             LimitCase{"StopsAtTheRowAdvancePastTheLastRow", 0,
                                       std::string(40000, '0'), 32768, 4, 32767, 4, 32767}),
                         [](const auto &info) { return std::string(info.param.name); });

// The painter's rules read literally, digit by digit, with the pen limits:
// the bits of each digit of the table as maximal runs, one mode setting
// and one line per run, the row test after every character.
Painted paintLiterally(std::int32_t width, const std::string &digits, int penX, int penY) {
    Painted p{{}, penX, penY};
    const long long rowPixels = 8 * ((static_cast<long long>(width) + 7) / 8);
    const std::string table = "0123456789ABCDEF";
    for (const char c : digits) {
        const std::size_t value = table.find(c);
        for (int bit = 3; value != std::string::npos && bit >= 0;) {
            const bool black = (value >> bit) & 1;
            int length = 0;
            while (bit >= 0 && (((value >> bit) & 1) != 0) == black) {
                ++length;
                --bit;
            }
            if (p.penX + length > quiventa::kPenLimit)
                return p;
            p.calls.push_back(black ? "B" : "W");
            p.calls.push_back(std::to_string(p.penX) + "-" + std::to_string(p.penX + length) + "@" +
                              std::to_string(p.penY));
            p.penX += length;
        }
        if (p.penX >= rowPixels) {
            if (p.penY >= quiventa::kPenLimit)
                return p;
            p.penX = 0;
            ++p.penY;
        }
    }
    return p;
}

// The painter plans stretches of digits before it draws them; on random
// images, widths, start pens (up to the limits) and the odd character
// outside the table, it must make exactly the calls of the literal rules.
TEST(DrawDigits, AgreesWithTheLiteralRulesOnRandomImages) {
    std::mt19937 random(20240611);
    const std::string alphabet = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEFaG ";
    for (int round = 0; round < 3000; ++round) {
        const std::int32_t widths[] = {static_cast<std::int32_t>(random() % 600),
                                       static_cast<std::int32_t>(random() % 24),
                                       32760 - static_cast<std::int32_t>(random() % 24),
                                       32760 + static_cast<std::int32_t>(random() % 12)};
        const std::int32_t width = widths[random() % 4];
        std::string digits(random() % 400, '0');
        const bool clean = random() % 2 == 0;
        for (char &c : digits)
            c = alphabet[random() % (clean ? 48 : alphabet.size())];
        const int starts[] = {0, static_cast<int>(random() % 64),
                              quiventa::kPenLimit - static_cast<int>(random() % 300)};
        const int startX = starts[random() % 3];
        const int startY = starts[random() % 3];

        RecordingSurface surface;
        std::int16_t penX = static_cast<std::int16_t>(startX);
        std::int16_t penY = static_cast<std::int16_t>(startY);
        drawDigits(XbmDigits{width, digits}, surface, penX, penY);
        const Painted want = paintLiterally(width, digits, startX, startY);
        ASSERT_EQ(surface.calls, want.calls)
            << "width " << width << ", pen (" << startX << ", " << startY << "), digits " << digits;
        ASSERT_EQ(penX, want.penX);
        ASSERT_EQ(penY, want.penY);
    }
}

// A surface that shows only [0, columns) x [0, rows) and may ask the
// painter to leave the rest out. It keeps what could be seen: each line
// that reaches the visible part, clipped, with the mode it was drawn in,
// in call order; that sequence decides every visible pixel.
class VisibleRecordingSurface : public RecordingSurface {
public:
    VisibleRecordingSurface(int columns, int rows, bool asks)
        : columns_(columns), rows_(rows), asks_(asks) {}

    Calls seen;
    long lines = 0;
    char mode = '-';

    quiventa::VisibleExtent visibleExtent() const override {
        return asks_ ? quiventa::VisibleExtent{columns_, rows_} : quiventa::VisibleExtent{};
    }
    void setDrawMode(quiventa::DrawMode m) override {
        mode = m == quiventa::DrawMode::Black ? 'B' : 'W';
    }
    void drawLine(int x1, int y, int x2) override {
        ++lines;
        if (y < 0 || y >= rows_ || x1 >= columns_ || x2 <= 0)
            return;
        seen.push_back(std::string(1, mode) + std::to_string(std::max(x1, 0)) + "-" +
                       std::to_string(std::min(x2, columns_)) + "@" + std::to_string(y));
    }

private:
    int columns_, rows_;
    bool asks_;
};

struct Outcome {
    Calls seen;
    long lines;
    char mode;
    int penX, penY;
};

Outcome paintOn(int columns, int rows, bool asks, std::int32_t width, const std::string &digits,
                int startX = 0, int startY = 0) {
    VisibleRecordingSurface surface(columns, rows, asks);
    std::int16_t penX = static_cast<std::int16_t>(startX), penY = static_cast<std::int16_t>(startY);
    drawDigits(XbmDigits{width, digits}, surface, penX, penY);
    return {surface.seen, surface.lines, surface.mode, penX, penY};
}

// Leaving out what cannot be seen must change nothing but the number of
// lines: the same visible lines in the same modes, the same pen and the
// same draw mode left set, on random images and visible sizes, through the
// pen limits (wide rows and rows past the last pen row).
TEST(DrawDigitsOnAPartlyVisibleSurface, ShowsWhatAFullPaintingShows) {
    std::mt19937 random(20261222);
    const std::string alphabet = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEFaG ";
    for (int round = 0; round < 1500; ++round) {
        const std::int32_t widths[] = {0,
                                       static_cast<std::int32_t>(1 + 2 * (random() % 12)),
                                       static_cast<std::int32_t>(random() % 600),
                                       static_cast<std::int32_t>(456 + random() % 4000),
                                       32760 - static_cast<std::int32_t>(random() % 24),
                                       32760 + static_cast<std::int32_t>(random() % 12)};
        const std::int32_t width = widths[random() % 6];
        const int sizes[][2] = {
            {1, 1},
            {455, 385},
            {static_cast<int>(1 + random() % 40), static_cast<int>(1 + random() % 40)},
            {40000, 40000},
            {32767, 32767},
            {32768, 32768}};
        const auto &size = sizes[random() % 6];
        const std::size_t lengths[] = {random() % 60, random() % 3000, 8000 + random() % 40000};
        std::string digits(lengths[random() % 3], '0');
        const bool clean = random() % 3 != 0;
        const std::size_t foreign = clean ? 0 : 1 + random() % 200; // one in so many
        for (char &c : digits)
            c = foreign && random() % foreign == 0 ? alphabet[48 + random() % 3]
                                                   : alphabet[random() % 48];
        const int starts[] = {0, 0, static_cast<int>(random() % 64),
                              quiventa::kPenLimit - static_cast<int>(random() % 300)};
        const int startX = starts[random() % 4];
        const int startY = starts[random() % 4];

        const Outcome full = paintOn(size[0], size[1], false, width, digits, startX, startY);
        const Outcome part = paintOn(size[0], size[1], true, width, digits, startX, startY);
        const auto describe = [&] {
            return "width " + std::to_string(width) + ", visible " + std::to_string(size[0]) +
                   " x " + std::to_string(size[1]) + ", pen (" + std::to_string(startX) + ", " +
                   std::to_string(startY) + "), " + std::to_string(digits.size()) + " digits";
        };
        ASSERT_EQ(part.seen, full.seen) << describe();
        ASSERT_EQ(part.mode, full.mode) << describe();
        ASSERT_EQ(part.penX, full.penX) << describe();
        ASSERT_EQ(part.penY, full.penY) << describe();
        ASSERT_LE(part.lines, full.lines) << describe();
    }
}

TEST(DrawDigitsOnAPartlyVisibleSurface, ReachesTheRowLimitWithoutPaintingIt) {
    // One digit a row, far past the last pen row: a full painting stops
    // after row 32767, and so does the pen of the painting that skips.
    const std::string digits = std::string(39999, '0') + "F";
    const Outcome full = paintOn(4, 4, false, 0, digits);
    const Outcome part = paintOn(4, 4, true, 0, digits);
    EXPECT_EQ(full.penY, quiventa::kPenLimit);
    EXPECT_EQ(part.penY, full.penY);
    EXPECT_EQ(part.penX, full.penX);
    EXPECT_EQ(part.mode, 'W'); // the digit at row 32767 is a 0
    EXPECT_EQ(part.seen, full.seen);
    EXPECT_EQ(part.lines, 4);
}

// The cost follows what can be seen: the main window's client area over a
// 4096 x 4096 image takes its visible rows, up to one stretch of digits
// past the right edge, and nothing below.
TEST(DrawDigitsOnAPartlyVisibleSurface, PaintsLittleMoreThanTheVisiblePart) {
    std::mt19937 random(7);
    std::string digits(1024 * 4096, '0');
    for (char &c : digits)
        c = "0123456789ABCDEF"[random() % 16];
    const Outcome part = paintOn(455, 385, true, 4096, digits);
    const long stretchPixels = 4 * quiventa::painting::StretchPlan::kMaxDigits;
    EXPECT_LE(part.lines, 385L * (455 + stretchPixels)); // at most one line a pixel
    EXPECT_EQ(part.penX, 0);
    EXPECT_EQ(part.penY, 4096);
    EXPECT_EQ(part.mode, quiventa::painting::lastRunMode(digits.back()) == quiventa::DrawMode::Black
                             ? 'B'
                             : 'W');
}

TEST(DrawDigits, SaturatedWidthDoesNotOverflow) {
    const Painted p = paint(quiventa::kMaxWidth, "0F");
    EXPECT_EQ(p.calls, (Calls{"W", "0-4@0", "B", "4-8@0"}));
    EXPECT_EQ(p.penY, 0);
}

} // namespace
