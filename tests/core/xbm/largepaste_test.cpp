// Pastes at the limits of the reader and the painter, through the core: a
// width line of hundreds of digits, and 100 MB texts of several shapes that
// must decode and paint without a crash in memory proportional to their size.
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "tests/support/countingsurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

using quiventa::drawDigits;
using quiventa::kMaxWidth;
using quiventa::parseXbmText;
using quiventa::XbmDigits;
using quiventa::testing::CountingSurface;

namespace {

// ------------------------------------------------------------ the width line

struct WidthCase {
    const char *name;
    std::string line1;
    std::int32_t width;
};

void PrintTo(const WidthCase &c, std::ostream *os) { *os << c.name; }

class WidthLine : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthLine, HoldsTheLastNumberOrSaturates) {
    const std::string text = GetParam().line1 + "\r\n#define t_height 1\r\n{\r\n0x01 };";
    const XbmDigits image = parseXbmText(text);
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.digits, "80");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WidthLine,
    ::testing::Values(
        WidthCase{"HundredsOfDigits", "#define t_width " + std::string(400, '9'), kMaxWidth},
        WidthCase{"HundredsOfDigitsAfterALeadingOne", "#define t_width 1" + std::string(300, '0'),
                  kMaxWidth},
        // Leading zeros do not count towards the size of the number.
        WidthCase{"HundredsOfLeadingZeros", "#define t_width " + std::string(500, '0') + "12", 12},
        WidthCase{"LargestThatFits", "#define t_width 2147483647", 2147483647},
        WidthCase{"OneBeyondTheLargest", "#define t_width 2147483648", kMaxWidth},
        // Only the last run counts, however large an earlier one is.
        WidthCase{"HugeEarlierRunIgnored", "#define t" + std::string(600, '7') + "_width 16", 16}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------- 100 MB pastes

// Resident memory of this process in bytes, now ("VmRSS") or at its peak
// ("VmHWM").
std::int64_t memoryOfThisProcess(const std::string &field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    return -1;
}

// Starts a new peak from the memory resident now (Linux 4.0 and later).
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

constexpr std::size_t kPasteSize = 100 * 1000 * 1000;
// 8190 digits a row, the widest row that wraps: every digit of these pastes
// fits into the 32768 rows, so the whole image is painted.
constexpr std::int32_t kWidestRow = 32760;

struct PasteCase {
    const char *name;
    // The data after the three header lines, repeated to kPasteSize bytes.
    std::string unit;
    // Digits that one unit decodes to.
    std::size_t digitsPerUnit;
    // Memory that decoding and painting may add, in multiples of the size.
    double memoryFactor;
};

void PrintTo(const PasteCase &c, std::ostream *os) { *os << c.name; }

class HugePaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(HugePaste, DecodesAndPaintsInMemoryProportionalToItsSize) {
    const PasteCase &c = GetParam();
    std::string text = "#define huge_width " + std::to_string(kWidestRow) +
                       "\r\n#define huge_height 1\r\nstatic char huge_bits[] = {\r\n";
    const std::size_t units = (kPasteSize - text.size()) / c.unit.size();
    text.reserve(text.size() + units * c.unit.size() + 2);
    for (std::size_t i = 0; i < units; ++i)
        text += c.unit;
    text += "};";

    ASSERT_TRUE(resetPeakMemory());
    const std::int64_t before = memoryOfThisProcess("VmRSS");
    ASSERT_GT(before, static_cast<std::int64_t>(kPasteSize)); // the text is resident

    std::int64_t painted = 0, expectedPixels = 0;
    {
        const XbmDigits image = parseXbmText(text);
        ASSERT_EQ(image.width, kWidestRow);
        ASSERT_EQ(image.digits.size(), units * c.digitsPerUnit);
        CountingSurface surface(kWidestRow);
        std::int16_t penX = 0, penY = 0;
        drawDigits(image, surface, penX, penY);
        painted = surface.pixels;
        expectedPixels = 4 * static_cast<std::int64_t>(image.digits.size());
        EXPECT_EQ(surface.gaps, 0);
        if (!image.digits.empty()) {
            EXPECT_EQ(surface.lastRow, (image.digits.size() - 1) / (kWidestRow / 4));
        }
    }
    const std::int64_t added = memoryOfThisProcess("VmHWM") - before;
    EXPECT_EQ(painted, expectedPixels);
    EXPECT_LT(added, static_cast<std::int64_t>(c.memoryFactor * kPasteSize))
        << "decoding and painting " << kPasteSize << " bytes took " << added
        << " bytes at their peak";
    RecordProperty("peak_bytes_added", std::to_string(added));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HugePaste,
    ::testing::Values(
        // The usual layout: twelve entries a line.
        PasteCase{"UsualLayout",
                  "   0x01, 0x08, 0xab, 0x0f, 0x3c, 0xff, 0x00, 0x81, 0x42, 0x24, 0x18, 0x7e,\r\n",
                  24, 1.0},
        // The densest digits: one digit a byte, from one-character entries.
        PasteCase{"OneCharacterEntries", "F,", 2, 3.0},
        // No comma at all: the whole data is a single entry, here one whose
        // first and last characters are no digits.
        PasteCase{"OneEntryWithoutCommas", "G0xab 0X12\t", 0, 2.0},
        // Nothing but separators: a hundred million empty entries.
        PasteCase{"OnlyCommas", ",", 0, 1.0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
