// The picture of a "Draw Image": the renderer that decodes text straight to
// rows against the painter itself (drawDigits on the recording surface),
// the recording surface against a plain pixel grid, and the PBM and PNG
// files against the picture.
#include "core/picture/picturesurface.h"
#include "core/picture/renderpicture.h"
#include "core/png/picturewriter.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "tests/support/literalreader.h"
#include "tests/support/temporaryfolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quiventa;
namespace literal = quiventa::testing::literal;

namespace {

// What the painter paints for the text as the rules read literally read it
// (tests/support/literalreader.h): independent of the scanner that both
// the renderer and parseXbmText read through.
Picture paintedByTheLiteralRules(std::string_view text) {
    return paintPicture(XbmDigits{literal::width(text), literal::digits(text)});
}

// What differs between two pictures, for a readable failure.
std::string difference(const Picture &a, const Picture &b) {
    if (a.width() != b.width() || a.height() != b.height())
        return "size " + std::to_string(a.width()) + " x " + std::to_string(a.height()) +
               " against " + std::to_string(b.width()) + " x " + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                       std::to_string(int(a.at(x, y))) + " against " +
                       std::to_string(int(b.at(x, y)));
    return a == b ? "" : "equal pixels, but operator== says they differ";
}

// Random texts of the shapes people paste and of the odd shapes the rules
// read in their own way; every few a width at the pen's edges.
std::string randomText(std::mt19937 &random) {
    static const char *const kEntries[] = {
        " 0x01,", " 0xab,", " 0xFF,",  "0x5,", " 0X3c,", "\t0x12,", " 0x1234,",  ",",  " ,",
        " G5,",   "5G,",    " 0x0f }", " };",  "\r\n",   "\r\n   ", "\r",        "\n", "}",
        ";",      "0",      "x",       " 0x",  "a,",     " 00xx7,", "\xC3\xA9,", " ",
    };
    std::string text;
    const int widthKind = static_cast<int>(random() % 10);
    std::string width;
    switch (widthKind) {
    case 0:
        width = "0";
        break;
    case 1:
        width = "";
        break;
    case 2:
        width = std::to_string(32753 + random() % 16);
        break;
    case 3:
        width = "99999999999999";
        break;
    default:
        width = std::to_string(1 + random() % 40);
        break;
    }
    text += "#define t_width " + width + "\r\n#define t_height 2\r\n";
    if (random() % 6 == 0)
        text += "#define t_x_hot 1\r\n";
    text += "static unsigned char t_bits[] = {";
    if (random() % 4)
        text += "\r\n";
    const int entries = static_cast<int>(random() % 200);
    for (int i = 0; i < entries; ++i) {
        // Mostly the usual shape, sometimes with a character in it that is
        // not a digit, which the fast paths must hand to the rules.
        static const char kDigits[] = "0123456789abcdefABCDEF0123456789abcdefABCDEFgGxX ;}\t";
        const auto digit = [&] {
            return std::string(1, kDigits[random() % (random() % 8 ? 44 : sizeof kDigits - 1)]);
        };
        if (random() % 3)
            text += " 0x" + digit() + digit() + ",";
        else
            text += kEntries[random() % std::size(kEntries)];
        if (random() % 12 == 0)
            text += "\r\n";
    }
    if (random() % 2)
        text += " 0x7e };";
    return text;
}

TEST(RenderXbmText, PaintsWhatThePainterPaintsOnRandomTexts) {
    std::mt19937 random(1222);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = randomText(random);
        const Picture painted = paintPicture(parseXbmText(text));
        const Picture rendered = renderXbmText(text);
        ASSERT_EQ(difference(rendered, painted), "") << "text: " << text;
        ASSERT_EQ(difference(rendered, paintedByTheLiteralRules(text)), "") << "text: " << text;
    }
}

// The same texts as files would hold them: their line breaks as lone LFs,
// lone CRs or CR LFs, and here and there what a paste reads otherwise (a
// Unicode line break, bytes that are not UTF-8, a byte-order mark).
std::string randomFile(std::mt19937 &random) {
    static const char *const kBreaks[] = {"\n",     "\n",   "\r\n",         "\r",
                                          "\r\r\n", "\n\r", "\xE2\x80\xA8", "\xEF\xB7\x91"};
    static const char *const kOdd[] = {"\xFF", "\xC3\xA9",     "\xE2\x82",
                                       "\x80", "\xEF\xBB\xBF", "\xE2\x80\xA9"};
    const std::string text = randomText(random);
    std::string file = random() % 8 ? "" : "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            file += kBreaks[random() % (random() % 4 ? 2 : std::size(kBreaks))];
            ++i;
        } else {
            file += text[i];
        }
        if (random() % 97 == 0)
            file += kOdd[random() % std::size(kOdd)];
    }
    return file;
}

TEST(RenderXbmFile, PaintsWhatThePainterPaintsForTheFilesText) {
    std::mt19937 random(2212);
    for (int i = 0; i < 3000; ++i) {
        const std::string file = randomFile(random);
        const Picture painted = paintPicture(parseXbmText(textAsPasted(file)));
        const Picture rendered = renderXbmFile(file);
        ASSERT_EQ(difference(rendered, painted), "") << "file: " << file;
        ASSERT_EQ(difference(rendered, paintedByTheLiteralRules(textAsPasted(file))), "")
            << "file: " << file;
    }
}

std::string usualText(const std::string &width, std::size_t entries, unsigned seed) {
    std::mt19937 random(seed);
    std::string text =
        "#define t_width " + width + "\r\n#define t_height 1\r\nstatic char t[] = {\r\n";
    char entry[8];
    for (std::size_t i = 0; i < entries; ++i) {
        std::snprintf(entry, sizeof entry, " 0x%02x,", static_cast<unsigned>(random() % 256));
        text += entry;
        if (i % 12 == 11)
            text += "\r\n";
    }
    return text + " 0xff };";
}

// Where the pen stops: the last row it reaches, and the widest row it
// completes, with data enough to go past both.
TEST(RenderXbmText, StopsWhereThePainterStops) {
    struct Case {
        const char *name;
        std::string width;
        std::size_t entries;
    };
    const Case cases[] = {
        {"rows up to the last row the pen reaches", "8", 33000},
        {"two bytes a row past the last row", "9", 66000},
        {"a width of 0: a digit a row, past the last row", "0", 17000},
        {"the widest row that is completed", "32760", 4096 * 3},
        {"a row wider than the pen reaches", "32761", 5000},
        {"a much wider row", "40000", 5000},
    };
    for (const Case &c : cases) {
        const std::string text = usualText(c.width, c.entries, 7);
        const Picture painted = paintPicture(parseXbmText(text));
        const Picture rendered = renderXbmText(text);
        EXPECT_EQ(difference(rendered, painted), "") << c.name;
        std::string lf = text;
        for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
            lf.replace(at, 2, "\n");
        EXPECT_EQ(difference(renderXbmFile(lf), painted), "") << c.name << ", as a file";
        EXPECT_LE(rendered.height(), kPenLimit + 1) << c.name;
        EXPECT_LE(rendered.width(), kPenLimit) << c.name;
    }
}

TEST(RenderXbmText, WorkedExample) {
    const Picture p = renderXbmText("#define t_width 12\r\n#define t_height 2\r\n"
                                    "static unsigned char t_bits[] = {\r\n"
                                    "   0x01, 0x08,\r\n   0xab, 0x0f };");
    ASSERT_EQ(p.width(), 16);
    ASSERT_EQ(p.height(), 2);
    const char *const rows[] = {"B..........B....", "BB.B.B.BBBBB...."};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(p.at(x, y), rows[y][x] == 'B' ? Pixel::Black : Pixel::White) << x << "," << y;
}

TEST(RenderXbmText, NothingToPaintIsAnEmptyPicture) {
    for (const char *text : {"", "#define t_width 8", "#define t_width 8\r\n\r\n\r\n",
                             "#define t_width 8\r\n\r\n\r\n, , ,xyz };"}) {
        EXPECT_TRUE(renderXbmText(text).empty()) << text;
        EXPECT_TRUE(paintPicture(parseXbmText(text)).empty()) << text;
    }
}

// Lines in any order, overlapping, with gaps, far to the right: the
// recorded picture is the plain grid's.
TEST(PictureSurface, RecordsAnyLinesLikeAPlainGrid) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        PictureSurface surface(static_cast<int>(random() % 64));
        std::map<std::pair<int, int>, Pixel> grid;
        int width = 0, height = 0;
        const int lines = static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            const int y = static_cast<int>(random() % 30);
            const int x1 = static_cast<int>(random() % (round % 2 ? 20 : 300));
            const int x2 = x1 + 1 + static_cast<int>(random() % 70);
            const bool black = random() % 2;
            surface.setDrawMode(black ? DrawMode::Black : DrawMode::White);
            surface.drawLine(x1, y, x2);
            for (int x = x1; x < x2; ++x)
                grid[{x, y}] = black ? Pixel::Black : Pixel::White;
            width = std::max(width, x2);
            height = std::max(height, y + 1);
        }
        const Picture p = surface.takePicture();
        ASSERT_EQ(p.width(), width);
        ASSERT_EQ(p.height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto it = grid.find({x, y});
                ASSERT_EQ(p.at(x, y), it == grid.end() ? Pixel::Unpainted : it->second)
                    << "round " << round << " pixel " << x << "," << y;
            }
    }
}

// The largest picture the painter can make stays at about two bits a
// pixel: recorded row by row as the painter paints it.
TEST(PictureSurface, LargestPictureIsBitPacked) {
    PictureSurface surface(32760);
    surface.setDrawMode(DrawMode::Black);
    for (int y = 0; y <= kPenLimit; ++y)
        surface.drawLine(0, y, 32760);
    const Picture p = surface.takePicture();
    EXPECT_EQ(p.width(), 32760);
    EXPECT_EQ(p.height(), 32768);
    EXPECT_TRUE(p.paintedAsPrefixes());
    EXPECT_EQ(p.stride(), 32760u / 8);
    EXPECT_EQ(p.at(32759, 32767), Pixel::Black);
}

// A tiny PNG reader through libpng's simplified interface: grey and alpha.
std::vector<std::uint8_t> readPng(const std::string &bytes, int &w, int &h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    image.format = PNG_FORMAT_GA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return pixels;
}

Picture pictureWithGaps() {
    PictureSurface surface;
    surface.setDrawMode(DrawMode::Black);
    surface.drawLine(0, 0, 3);
    surface.setDrawMode(DrawMode::White);
    surface.drawLine(3, 0, 11);
    surface.setDrawMode(DrawMode::Black);
    surface.drawLine(5, 2, 9); // row 1 unpainted, row 2 with a gap before
    return surface.takePicture();
}

TEST(PictureWriter, PngHoldsThePixelsWithUnpaintedTransparent) {
    for (const Picture &p : {pictureWithGaps(), renderXbmText(usualText("13", 300, 3))}) {
        int w = 0, h = 0;
        const auto pixels = readPng(encodePicture(p, PictureFormat::Png), w, h);
        ASSERT_FALSE(pixels.empty());
        ASSERT_EQ(w, p.width());
        ASSERT_EQ(h, p.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = 2 * (static_cast<std::size_t>(y) * w + x);
                const Pixel expected = p.at(x, y);
                const Pixel got = pixels[i + 1] == 0 ? Pixel::Unpainted
                                  : pixels[i] == 0   ? Pixel::Black
                                                     : Pixel::White;
                ASSERT_EQ(got, expected) << x << "," << y;
            }
    }
}

TEST(PictureWriter, PbmHoldsThePixelsWithUnpaintedWhite) {
    const Picture p = pictureWithGaps();
    const std::string pbm = encodePicture(p, PictureFormat::Pbm);
    const std::string header = "P4\n11 3\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header);
    // Rows of two bytes: BBB then white; nothing; white, BBBB at 5..8.
    EXPECT_EQ(pbm.substr(header.size()), std::string("\xE0\x00\x00\x00\x07\x80", 6));
}

TEST(PictureWriter, FormatFromTheExtension) {
    EXPECT_EQ(pictureFormatForPath("a.png"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatForPath("dir.x/A.PBM"), PictureFormat::Pbm);
    EXPECT_EQ(pictureFormatForPath("a.xbm"), std::nullopt);
    EXPECT_EQ(pictureFormatForPath("png"), std::nullopt);
    EXPECT_EQ(pictureFormatForPath("dir.png/file"), std::nullopt);
}

TEST(PictureWriter, SaveReplacesTheFileOnlyWhenComplete) {
    const quiventa::testing::TemporaryFolder temporary;
    const std::filesystem::path &dir = temporary.path();
    const Picture p = pictureWithGaps();
    const std::string out = (dir / "out.pbm").string();
    { std::ofstream(out) << "old"; }
    ASSERT_EQ(savePicture(p, out, PictureFormat::Pbm), std::nullopt);
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, encodePicture(p, PictureFormat::Pbm));

    // A folder where the file should go, and an empty picture as PNG: an
    // error naming the file, and nothing left behind.
    const std::string folder = (dir / "folder.png").string();
    std::filesystem::create_directories(folder);
    const auto error = savePicture(p, folder, PictureFormat::Png);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message().find(folder), std::string::npos) << error->message();
    EXPECT_TRUE(savePicture(Picture(), (dir / "empty.png").string(), PictureFormat::Png));
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.png", "out.pbm"}));
}

} // namespace
