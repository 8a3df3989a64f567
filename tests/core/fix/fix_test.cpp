// The fixed text of a file: for every X11 bitmap and every crafted file the
// standard reader reads, a text whose check verdict is 0 and whose
// standard reading is the file's own, pixel for pixel, and which the fix
// leaves byte for byte as it is; its exact layout; the refusals; pictures
// (PNG, PBM, PGM, PPM) turned into text that paints as the picture; and
// the difference picture's colours.
#include "core/check/checkreport.h"
#include "core/fix/differencepicture.h"
#include "core/fix/fixtext.h"
#include "core/fix/picturefile.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "core/xlib/standardreader.h"
#include "tests/support/standardpixels.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quiventa;
using quiventa::testing::samePixels;
namespace fs = std::filesystem;

namespace {

const fs::path kBitmaps = "/usr/include/X11/bitmaps";
// Xlib reads lines of up to 255 bytes; the declaration line must fit.
constexpr std::size_t kFixMaxNameBytesForTest = 128;

std::string bytesOf(const fs::path &path) {
    FileRead read = readFileBytes(path.string());
    return read.error ? std::string() : std::string(read.bytes.view());
}

// Every file the fix is tried on: the X11 bitmaps, the crafted files of
// the check's tests and the check's fuzz seeds.
std::vector<fs::path> allFiles() {
    std::vector<fs::path> files;
    for (const fs::path &dir :
         {kBitmaps, fs::path(QUIVENTA_CHECK_FILES), fs::path(QUIVENTA_FUZZ_CORPUS)})
        if (fs::is_directory(dir))
            for (const auto &entry : fs::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The picture the printing product prints for a file's bytes, as 0/1 rows
// of the given size (unpainted pixels as 2).
std::vector<std::string> printedRows(std::string_view bytes, int width, int height) {
    const Picture p = renderXbmText(textAsPasted(bytes));
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const Pixel px = x < p.width() && y < p.height() ? p.at(x, y) : Pixel::Unpainted;
            row += px == Pixel::Black ? '1' : px == Pixel::White ? '0' : '2';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FixTest, EveryFileTheStandardReaderReadsIsFixedToVerdictZero) {
    int fixedFiles = 0, bitmapsFixed = 0;
    for (const fs::path &path : allFiles()) {
        SCOPED_TRACE(path.string());
        const std::string bytes = bytesOf(path);
        const StandardReading original = readStandardXbm(bytes);
        const FixedText fixed = fixXbmBytes(bytes, path.stem().string());
        if (!original.ok) {
            EXPECT_FALSE(fixed.ok());
            EXPECT_NE(fixed.error.find(original.failure), std::string::npos) << fixed.error;
            EXPECT_TRUE(fixed.text.empty());
            continue;
        }
        if (original.width > kFixMaxWidth || original.height > kFixMaxHeight) {
            EXPECT_NE(fixed.error.find("beyond the reach"), std::string::npos) << fixed.error;
            continue;
        }
        ASSERT_TRUE(fixed.ok()) << fixed.error;
        const StandardReading again = readStandardXbm(fixed.text);
        EXPECT_TRUE(samePixels(original, again)) << fixed.text;
        const CheckReport report =
            checkXbmText("fixed", textAsPasted(fixed.text), readStandardXbm(fixed.text));
        EXPECT_EQ(report.verdict, Verdict::SameAsStandard)
            << (report.findings.empty() ? "" : report.findings.front().message) << "\n"
            << fixed.text;
        // Fixing the fixed text changes nothing, whatever name it is given.
        const FixedText twice = fixXbmBytes(fixed.text, "other");
        EXPECT_EQ(twice.text, fixed.text);
        EXPECT_TRUE(twice.notes.empty());
        ++fixedFiles;
        bitmapsFixed += path.parent_path() == kBitmaps;
    }
    if (fs::is_directory(kBitmaps)) {
        EXPECT_GE(bitmapsFixed, 80) << "the X11 bitmaps (package xbitmaps)";
    }
    EXPECT_GE(fixedFiles, 20);
}

TEST(FixTest, LayoutKeepsNameSizeAndLineEnds) {
    // 12 x 2: the padding bit 0x80 of 0xf0 in row 0 and the file's hot spot
    // are left out; CR LF stays CR LF.
    const std::string crlf = "#define t_width 12\r\n#define t_height 2\r\n"
                             "#define t_x_hot 1\r\n#define t_y_hot 0\r\n"
                             "static unsigned char t_bits[] = {\r\n"
                             "   0x01, 0xf8, 0xab, 0x0f };\r\n";
    const FixedText fixed = fixXbmBytes(crlf, "unused");
    ASSERT_TRUE(fixed.ok()) << fixed.error;
    EXPECT_EQ(fixed.text, "#define t_width 12\r\n#define t_height 2\r\n"
                          "static unsigned char t_bits[] = {\r\n"
                          "   0x01, 0x08, 0xab, 0x0f };\r\n");
    ASSERT_EQ(fixed.notes.size(), 1u);
    EXPECT_NE(fixed.notes[0].english().find("hot spot (1, 0)"), std::string::npos)
        << fixed.notes[0].english();

    // Twelve entries a line, LF as the input had; the name from the file
    // stem when the file has none of its own.
    Bitmap wide(8 * 13, 1);
    wide.setBlack(0, 0);
    wide.setBlack(8 * 12 + 7, 0);
    const FixedText lines = xbmTextForBitmap(wide, "my picture.v2");
    ASSERT_TRUE(lines.ok()) << lines.error;
    EXPECT_EQ(lines.text, "#define my_picture_v2_width 104\n#define my_picture_v2_height 1\n"
                          "static unsigned char my_picture_v2_bits[] = {\n"
                          "   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, "
                          "0x00,\n   0x80 };\n");

    const std::pair<std::string, std::string> names[] = {
        {"plaid", "plaid"}, {"2x", "_2x"},
        {"a-b c", "a_b_c"}, {"", "image"},
        {"_ok9", "_ok9"},   {std::string(300, 'n'), std::string(kFixMaxNameBytesForTest, 'n')}};
    for (const auto &[stem, name] : names)
        EXPECT_EQ(identifierFrom(stem), name) << stem;
    EXPECT_EQ(xbmNameOf("/* c */\n#define  sq_2_width 3\n#define other_width 4\n"), "sq_2");
    EXPECT_EQ(xbmNameOf("#define width 3\n"), "");
}

// A name too long for the standard reader's lines is cut, so that a text
// written anew still reads (found by the fuzz target); one that is not
// printable ASCII is made an identifier; a name of the file's is kept as it
// stands, not made an identifier.
TEST(FixTest, LongNamesAreCutToWhatTheStandardReaderReads) {
    const std::string name(230, 'q');
    const std::string rest = "_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01 };\n";
    EXPECT_EQ(keptNameOf("#define \xdc" + name + rest, "x"), "_" + name.substr(0, 127));
    EXPECT_EQ(keptNameOf("#define " + name + rest, "x"), name.substr(0, 128));
    EXPECT_EQ(keptNameOf("#define 1x1" + rest, "x"), "1x1");
    EXPECT_EQ(keptNameOf("#define width 8\n", "2 x"), "_2_x");
    Bitmap bitmap;
    bitmap.width = 8;
    bitmap.height = 1;
    bitmap.data = {0x01};
    const std::string text =
        xbmTextOf(bitmap, keptNameOf("#define " + name + rest, "x"), LineEnd::Lf);
    EXPECT_TRUE(readStandardXbm(text).ok) << text;
}

TEST(FixTest, RefusesWhatHasNoPictureOrIsBeyondThePen) {
    const FixedText refused = fixXbmBytes("not an xbm file\n", "x");
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("standard XBM reader"), std::string::npos) << refused.error;

    // One pixel wider or taller than the pen paints whole; the largest it
    // does paint is fixed.
    const auto text = [](int width, int height) {
        const std::size_t bytes = static_cast<std::size_t>((width + 7) / 8) * height;
        std::string t = "#define b_width " + std::to_string(width) + "\n#define b_height " +
                        std::to_string(height) + "\nstatic char b_bits[] = {\n";
        for (std::size_t i = 0; i < bytes; ++i)
            t += i + 1 == bytes ? "0x01};\n" : "0x01,";
        return t;
    };
    const std::tuple<int, int, bool> sizes[] = {
        {kFixMaxWidth + 1, 1, false}, {1, kFixMaxHeight + 1, false}, {kFixMaxWidth, 2, true}};
    for (const auto &[width, height, ok] : sizes) {
        const FixedText fixed = fixXbmBytes(text(width, height), "b");
        EXPECT_EQ(fixed.ok(), ok) << width << " x " << height << ": " << fixed.error;
        if (!ok) {
            EXPECT_NE(fixed.error.find("beyond the reach of the printing product's pen"),
                      std::string::npos)
                << fixed.error;
        }
    }
}

std::string pngOf(int width, int height, png_uint_32 format, const std::vector<png_byte> &pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(
        png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// Pictures of each kind with the same pixels, dark and light on both sides
// of the threshold: the fixed text paints them, a row of 9 pixels padded
// to 16 with white.
TEST(FixTest, PicturesBecomeTextThatPaintsThem) {
    // Row 0: black, white, grey 127 (black), grey 128 (white), dark red
    //   (luma 0.299 * 255 = 76: black), light green (luma 150: white),
    //   black at alpha 127 (white), black at alpha 128 (black), white.
    // Row 1: the opposite of a checkerboard start: white then black ...
    const std::vector<png_byte> rgba = {
        0,   0,   0,   255, 255, 255, 255, 255, 127, 127, 127, 255, 128, 128, 128, 255, 255, 0,
        0,   255, 0,   255, 0,   255, 0,   0,   0,   127, 0,   0,   0,   128, 255, 255, 255, 255, //
        255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255, 0,   0,   0,   255, 255, 255,
        255, 255, 0,   0,   0,   255, 255, 255, 255, 255, 0,   0,   0,   255, 0,   0,   0,   255};
    const std::vector<std::string> expected = {"1010100100000000", "0101010110000000"};
    // Without alpha the two black pixels at alpha 127 and 128 are black.
    const std::vector<std::string> expectedOpaque = {"1010101100000000", "0101010110000000"};
    // The red channel as grey: the dark red is white (255), the light
    // green black (0).
    const std::vector<std::string> expectedRedAsGrey = {"1010011100000000", "0101010110000000"};

    std::string pgm = "P5\n9 2\n255\n";
    std::string ppm = "P6\n9 2\n255\n";
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        pgm += static_cast<char>(rgba[i]);
        ppm.append({static_cast<char>(rgba[i]), static_cast<char>(rgba[i + 1]),
                    static_cast<char>(rgba[i + 2])});
    }
    // PBM, plain and raw: 1 is black.
    const std::string pbmPlain = "P1\n# comment\n9 2\n1 0 1 0 1 0 1 1 0\n0 1 0 1 0 1 0 1 1\n";
    const std::string pbmRaw = std::string("P4\n9 2\n") + std::string("\xAB\x00\x55\x80", 4);

    const std::tuple<const char *, std::string, std::vector<std::string>> cases[] = {
        {"png rgba", pngOf(9, 2, PNG_FORMAT_RGBA, rgba), expected},
        {"ppm", ppm, expectedOpaque},
        {"pgm", pgm, expectedRedAsGrey},
        {"pbm plain", pbmPlain, expectedOpaque},
        {"pbm raw", pbmRaw, expectedOpaque},
    };
    for (const auto &[what, bytes, rows] : cases) {
        SCOPED_TRACE(what);
        const FixedText fixed = fixFileBytes(bytes, "pic");
        ASSERT_TRUE(fixed.ok()) << fixed.error;
        EXPECT_TRUE(fixed.text.starts_with("#define pic_width 9\n#define pic_height 2\n"))
            << fixed.text;
        EXPECT_EQ(printedRows(fixed.text, 16, 2), rows) << fixed.text;
        EXPECT_EQ(fixXbmBytes(fixed.text, "x").text, fixed.text);
    }
}

TEST(FixTest, BrokenPicturesAreRefusedWithAReason) {
    const std::string png = pngOf(2, 1, PNG_FORMAT_GRAY, {0, 255});
    const std::pair<const char *, std::string> cases[] = {
        {"truncated png", png.substr(0, png.size() - 20)},
        {"png signature only", png.substr(0, 8)},
        {"pbm short of its rows", std::string("P4\n16 4\n\xff")},
        {"png with a broken chunk", png.substr(0, 40) + std::string(40, '\x55')},
        {"pgm without size", "P2\n"},
        {"ppm of 0 columns", "P6\n0 1\n255\n"},
        {"pbm beyond the pen", "P4\n32761 1\n"},
    };
    for (const auto &[what, bytes] : cases) {
        const FixedText fixed = fixFileBytes(bytes, "x");
        EXPECT_FALSE(fixed.ok()) << what;
        EXPECT_FALSE(fixed.error.empty()) << what;
        EXPECT_TRUE(fixed.text.empty()) << what;
    }
    EXPECT_NE(fixFileBytes("P4\n32761 1\n", "x").error.find("beyond the reach"), std::string::npos);
}

// A text whose printed picture differs from the standard reading in each
// way: the colour of each pixel and the count of differing ones.
TEST(FixTest, DifferencePictureMarksEachKindOfDifference) {
    // Declared 6 x 3; the rules read the width 10 from line 1 (its last
    // number), so rows of 16 pixels: 0x0f 0x3f fill row 0, 0x01 row 1.
    const std::string text = "#define d_width 6 /* 10 */\n#define d_height 3\n"
                             "static char d_bits[] = {\n0x0f, 0x3f, 0x01 };\n";
    const StandardReading standard = readStandardXbm(text);
    ASSERT_TRUE(standard.ok);
    const DifferencePicture d = differencePicture(renderXbmText(textAsPasted(text)), standard);
    ASSERT_EQ(d.width, 16);
    ASSERT_EQ(d.height, 3);
    using C = DifferenceColour;
    // Standard: row 0 = 0x0f (pixels 0-3 black), row 1 = 0x3f (0-5 black),
    // row 2 = 0x01 (pixel 0). Printed: row 0 = 0x0f then 0x3f, row 1 =
    // 0x01 (8 pixels, painted), row 2 not painted.
    const std::vector<std::pair<std::pair<int, int>, C>> pixels = {
        {{0, 0}, C::Black},          {{4, 0}, C::White},    {{8, 0}, C::ExtraBlack},
        {{15, 0}, C::White},         {{0, 1}, C::Black},    {{1, 1}, C::MissingBlack},
        {{6, 1}, C::White},          {{9, 1}, C::Nothing},  {{0, 2}, C::UnprintedBlack},
        {{1, 2}, C::UnprintedWhite}, {{10, 2}, C::Nothing},
    };
    for (const auto &[at, colour] : pixels)
        EXPECT_EQ(d.at(at.first, at.second), colour) << at.first << ", " << at.second;
    // Row 0: 6 extra black (8-13); row 1: 5 missing black; row 2: 1
    // unprinted black and 5 unprinted white.
    EXPECT_EQ(d.differing, 6u + 5u + 6u);

    const std::string same = "#define s_width 8\n#define s_height 1\n"
                             "static char s_bits[] = {\n 0x81 };\n";
    const DifferencePicture none =
        differencePicture(renderXbmText(textAsPasted(same)), readStandardXbm(same));
    EXPECT_EQ(none.differing, 0u);
    EXPECT_EQ(none.at(0, 0), C::Black);
    EXPECT_EQ(none.at(1, 0), C::White);
}

} // namespace
