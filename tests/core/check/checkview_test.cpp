// What the visual check shows, without a window: the entry that painted
// each pixel, the difference between the printed and the standard picture
// pixel by pixel, and the range of the text each finding selects.
#include "core/check/checkedtext.h"
#include "core/check/entryindex.h"
#include "core/check/picturediff.h"
#include "core/check/textlayout.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/xbm/xbmscanner.h"
#include "core/xlib/standardreader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace quiventa;

namespace {

std::string header(int width, int height) {
    return "#define t_width " + std::to_string(width) + "\n#define t_height " +
           std::to_string(height) + "\nstatic unsigned char t_bits[] = {\n";
}

// `count` usual entries of varying bytes, eight to a line.
std::string entries(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        char entry[8];
        std::snprintf(entry, sizeof entry, " 0x%02x,", (i * 37 + 11) & 0xFF);
        s += entry;
        if (i % 8 == 7)
            s += "\n";
    }
    return s + " 0x5a};\n";
}

struct TextCase {
    const char *name;
    std::string file; // as a file holds it
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

const std::vector<TextCase> &textCases() {
    static const std::vector<TextCase> cases = {
        {"usual", header(16, 2) + "   0x01, 0x80, 0xff, 0x00};\n"},
        // More rows than one stride of the index, so that entries are
        // found from a kept place other than the first.
        {"many entries over many lines", header(24, 300) + entries(899)},
        {"width not a multiple of 8", header(6, 5) + "   0x3f, 0x01, 0xc0, 0x21, 0x12};\n"},
        {"odd entries: one character, none, 0X, tab, middle",
         header(8, 6) + "   0x5, zz, 0XAB,\t0x12, 0x1234, 0x80};\n"},
        {"a missing comma at a line's end", header(16, 2) + "   0x01, 0x02\n   0x03, 0x04};\n"},
        {"hot-spot lines joined into the first entry",
         "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n#define t_y_hot 1\n"
         "static char t_bits[] = {\n   0x01, 0x80};\n"},
        {"line 1 without a width: two rows a byte",
         "/* a picture */\n#define t_width 8\n#define t_height 2\nstatic char b[] = {\n"
         "   0x01, 0x9c, 0x3e};\n"},
        {"a row past the pen's reach", header(40000, 1) + entries(700)},
        {"black padding", header(4, 2) + "   0x0f, 0xff};\n"},
        {"fewer rows than declared", header(16, 3) + "   0x01, 0x02};\n"},
    };
    return cases;
}

// The byte an entry gives, as the rules read it.
int entryByteOf(std::string_view raw) {
    std::string piece(raw);
    xbm::applyRemovals(piece);
    return xbm::entryByte(xbm::entryEnds(piece));
}

// An entry without the blanks around it and the closing "};".
std::string trimmed(std::string_view s) {
    while (!s.empty() && std::string_view(" \r\n").find(s.front()) != std::string_view::npos)
        s.remove_prefix(1);
    while (!s.empty() && std::string_view(" \r\n};").find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return std::string(s);
}

class EntryIndexTest : public ::testing::TestWithParam<TextCase> {};

// Each byte's entry is the one a full scan gives at that index, at the
// line and column the text's own layout gives for its first character.
TEST_P(EntryIndexTest, FindsEachByteOfAFullScan) {
    const std::string text = textAsPasted(GetParam().file);
    std::vector<xbm::Entry> giving;
    xbm::Scanner scanner(text);
    for (xbm::Entry e; scanner.next(e);)
        if (xbm::entryByte(e.ends) >= 0)
            giving.push_back(e);
    const EntryIndex index(text);
    const TextLayout layout(text);
    ASSERT_EQ(index.bytes(), giving.size());
    for (std::size_t k = 0; k < giving.size(); ++k) {
        const auto place = index.entryOfByte(k);
        ASSERT_TRUE(place) << k;
        const std::string_view found = std::string_view(text).substr(place->offset, place->length);
        EXPECT_EQ(found, trimmed(giving[k].raw)) << k;
        const auto [line, column] = layout.position(place->offset);
        EXPECT_EQ(place->line, line) << k;
        EXPECT_EQ(place->column, column) << k;
    }
    EXPECT_FALSE(index.entryOfByte(giving.size()));
    EXPECT_FALSE(index.entryOfByte(UINT64_MAX));
}

// Every painted pixel of the printed picture comes from the entry the
// index names: that entry's byte has the pixel's colour at its place.
TEST_P(EntryIndexTest, EachPaintedPixelIsItsEntrysBit) {
    const std::string text = textAsPasted(GetParam().file);
    const Picture picture = renderXbmText(text);
    const EntryIndex index(text);
    ASSERT_FALSE(picture.empty());
    int checked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Pixel pixel = picture.at(x, y);
            if (pixel == Pixel::Unpainted)
                continue;
            const auto place = index.entryOfPixel(x, y);
            ASSERT_TRUE(place) << x << "," << y;
            const int byte =
                entryByteOf(std::string_view(text).substr(place->offset, place->length));
            ASSERT_GE(byte, 0);
            // Width 0: each byte is two rows of four pixels, top bits first.
            const int bit = index.rulesWidth() == 0 ? (y % 2 == 0 ? 7 - x : 3 - x) : 7 - x % 8;
            ASSERT_EQ((byte >> bit) & 1, pixel == Pixel::Black ? 1 : 0)
                << x << "," << y << " from " << place->line << ":" << place->column;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The check keeps the picture it painted and the index of the entries it
// walked: the same as painting and indexing the text on their own.
TEST_P(EntryIndexTest, TheCheckKeepsTheSamePictureAndIndex) {
    const auto text = std::make_shared<const std::string>(textAsPasted(GetParam().file));
    const CheckedText checked = checkText("t", text);
    EXPECT_TRUE(checked.printed == renderXbmText(*text));
    const EntryIndex alone(*text);
    EXPECT_EQ(checked.entries.rulesWidth(), alone.rulesWidth());
    ASSERT_EQ(checked.entries.bytes(), alone.bytes());
    for (std::uint64_t k = 0; k < alone.bytes(); ++k) {
        const auto a = checked.entries.entryOfByte(k), b = alone.entryOfByte(k);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->offset, b->offset) << k;
        EXPECT_EQ(a->length, b->length) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EntryIndexTest, ::testing::ValuesIn(textCases()));

// The pixels the difference marks are exactly the ones the check counts
// against the text (differing, unpainted inside the standard picture,
// black outside it): for the crafted texts and for every X11 bitmap.
void expectDifferenceAsCounted(const std::string &name, const std::string &file) {
    const CheckedText checked = checkText(name, std::make_shared<std::string>(textAsPasted(file)));
    const StandardReading &standard = checked.report.standard;
    const DifferenceSize size = differenceSize(checked.printed, standard);
    std::array<std::uint64_t, kDifferenceKinds> counts{};
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            ++counts[static_cast<std::size_t>(differenceAt(checked.printed, standard, x, y))];
    std::uint64_t marked = 0;
    for (int k = 0; k < kDifferenceKinds; ++k)
        if (differs(static_cast<DifferenceColour>(k)))
            marked += counts[static_cast<std::size_t>(k)];
    // Outside the rectangle nothing is printed or shown.
    EXPECT_EQ(differenceAt(checked.printed, standard, size.width, 0), DifferenceColour::Nothing);
    EXPECT_EQ(differenceAt(checked.printed, standard, 0, size.height), DifferenceColour::Nothing);
    if (!standard.ok) {
        EXPECT_EQ(size.width, checked.printed.width()) << name;
        EXPECT_EQ(counts[static_cast<std::size_t>(DifferenceColour::MissingBlack)], 0u) << name;
        return;
    }
    EXPECT_EQ(marked, checked.report.pixelsDiffering + checked.report.pixelsUnpainted +
                          checked.report.blackOutside)
        << name;
    EXPECT_EQ(marked == 0, checked.report.verdict == Verdict::SameAsStandard) << name;
    EXPECT_EQ(counts[static_cast<std::size_t>(DifferenceColour::UnprintedBlack)] +
                  counts[static_cast<std::size_t>(DifferenceColour::UnprintedWhite)],
              checked.report.pixelsUnpainted)
        << name;
}

TEST(PictureDifference, MarksWhatTheCheckCounts) {
    for (const TextCase &c : textCases())
        expectDifferenceAsCounted(c.name, c.file);
    const std::filesystem::path bitmaps = "/usr/include/X11/bitmaps";
    if (!std::filesystem::is_directory(bitmaps))
        GTEST_SKIP() << bitmaps << " is missing (Debian package xbitmaps)";
    for (const auto &entry : std::filesystem::directory_iterator(bitmaps)) {
        std::ifstream in(entry.path(), std::ios::binary);
        expectDifferenceAsCounted(entry.path().string(),
                                  std::string((std::istreambuf_iterator<char>(in)), {}));
    }
}

// Each kind of pixel where it is known to be.
TEST(PictureDifference, KindsAtTheirPlaces) {
    using D = DifferenceColour;
    const struct {
        const char *file;
        int x, y;
        D expected;
    } cases[] = {
        // 0XAB keeps its X, so the rules read its digits "0B": the top
        // four pixels of 0xAB are white in print.
        {"   0x01, 0XAB};\n", 0, 0, D::Black},
        {"   0x01, 0XAB};\n", 1, 0, D::White},
        {"   0x01, 0XAB};\n", 1, 1, D::Black},
        {"   0x01, 0XAB};\n", 5, 1, D::MissingBlack},
        {"   0x01, 0XAB};\n", 8, 0, D::Nothing},
        // A row the rules leave unpainted.
        {"   0x02};\n", 1, 0, D::Black},
        {"   0x02};\n", 1, 1, D::UnprintedBlack},
        {"   0x02};\n", 0, 1, D::UnprintedWhite},
    };
    for (const auto &c : cases) {
        // The standard reader reads the declared two rows of 0x01, 0x02
        // (the second row of the unpainted case).
        const std::string data = c.file;
        const std::string standardFile =
            header(8, 2) + (data == "   0x02};\n" ? "   0x02, 0x02};\n" : data);
        const StandardReading standard = readStandardXbm(standardFile);
        ASSERT_TRUE(standard.ok) << standardFile;
        const Picture printed = renderXbmText(textAsPasted(header(8, 2) + data));
        EXPECT_EQ(differenceAt(printed, standard, c.x, c.y), c.expected)
            << c.file << " at " << c.x << "," << c.y;
    }
    // Black padding beyond the width 4 is printed; the standard picture
    // ends at the width.
    const std::string padded = header(4, 2) + "   0x0f, 0xff};\n";
    const Picture printed = renderXbmText(textAsPasted(padded));
    const StandardReading standard = readStandardXbm(padded);
    EXPECT_EQ(differenceAt(printed, standard, 3, 1), D::Black);
    EXPECT_EQ(differenceAt(printed, standard, 4, 1), D::ExtraBlack);
    EXPECT_EQ(differenceAt(printed, standard, 7, 1), D::ExtraBlack);
    EXPECT_EQ(differenceAt(printed, standard, 4, 0), D::White);
    for (const D d : {D::Nothing, D::White, D::Black})
        EXPECT_FALSE(differs(d));
    // The differing pixels' colours are neither black nor white, and
    // opaque.
    for (int k = static_cast<int>(D::ExtraBlack); k < kDifferenceKinds; ++k) {
        const Rgba c = kDifferenceColours[static_cast<std::size_t>(k)];
        const int sum = c.r + c.g + c.b;
        EXPECT_TRUE(sum != 0 && sum != 3 * 255) << k;
        EXPECT_EQ(c.a, 255) << k;
    }
}

// The range of the text each finding selects: from the place it names to
// the end of what its edit changes (the lines to delete, the number, the
// place to break), or else of the entry there; never from before the place.
TEST(FindingRanges, SelectWhatTheyAreAbout) {
    using K = Finding::Kind;
    const struct {
        const char *name;
        std::string file;
        K kind;
        std::string selected;
    } cases[] = {
        {"0X prefix", header(16, 2) + "   0XAB, 0x01, 0x02, 0x03};\n", K::CapitalXPrefix, "0XAB"},
        {"first differing pixel", header(16, 2) + "   0x01, 0x02, 0x5, 0x03};\n", K::PixelsDiffer,
         "0x5"},
        {"missing comma", header(16, 2) + "   0x01, 0x02\n   0x03, 0x04};\n", K::MissingComma,
         "\r\n   0x03"},
        {"hot-spot line",
         "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n#define t_y_hot 1\n"
         "static char t_bits[] = {\n   0x01, 0x80};\n",
         K::ExtraLines, "#define t_x_hot 1\r\n#define t_y_hot 1\r\n"},
        {"width not declared",
         "#define t_width 16 /* 2 */\n#define t_height 1\n"
         "static char t_bits[] = {\n   0x01, 0x02};\n",
         K::WidthNotDeclared, "2 */"},
        {"data on the declaration line",
         "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = { 0x01,\n   0x02};\n",
         K::DataSkipped, "0x01,"},
        {"black padding", header(4, 2) + "   0x0f, 0xff};\n", K::BlackPadding, "0xff"},
        {"0X after a comment", header(16, 2) + "   0x01, /* \xC3\xA4 */ 0XAB, 0x02, 0x03};\n",
         K::CapitalXPrefix, "0XAB"},
    };
    for (const auto &c : cases) {
        const CheckedText checked =
            checkText("t", std::make_shared<const std::string>(textAsPasted(c.file)));
        const std::string &text = *checked.text;
        bool found = false;
        for (const Finding &f : checked.report.findings) {
            const auto place = placeOfFinding(checked, f);
            if (f.kind != c.kind || !place)
                continue;
            found = true;
            ASSERT_LE(place->offset + place->length, text.size()) << c.name;
            EXPECT_EQ(text.substr(place->offset, place->length), c.selected) << c.name;
            break;
        }
        EXPECT_TRUE(found) << c.name;
        // Findings about the whole text select nothing.
        for (const Finding &f : checked.report.findings)
            if (f.kind != K::StandardRefuses) {
                EXPECT_EQ(placeOfFinding(checked, f).has_value(), f.line > 0)
                    << c.name << ": " << f.message;
            }
    }
}

} // namespace
