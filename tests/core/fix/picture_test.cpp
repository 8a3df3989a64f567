// Pictures read for the fix: the same picture stored in every PNG and PNM
// kind (bit depths 1 to 16, palettes, tRNS, gAMA, interlacing, plain and
// raw PNM with maxval above 255) gives the same black and white pixels,
// thresholded on the stored samples; headers that claim more rows than the
// data holds fail where the data ends, with the memory of the rows read;
// and the XBM text written in pieces is the text made whole.
#include "core/check/xbmtextwriter.h"
#include "core/fix/picturefile.h"
#include "tests/support/pngfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quiventa;
using quiventa::testing::pngFile;
using quiventa::testing::PngSpec;

namespace {

// The picture's rows as '1' (black) and '0' (white).
std::vector<std::string> rowsOf(const Bitmap &bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x)
            row += bitmap.black(x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

// Greys as fractions of full scale, on both sides of half: 40 % and 60 %,
// 49 % and 51 %, and 127 and 128 of 255. Each gives the same pixel stored
// in 1, 2, 4, 8 or 16 bits (rounded to the depth's nearest level).
const double kGreys[] = {0, 0.4, 0.6, 1, 0.49, 0.51, 127 / 255.0, 128 / 255.0, 0.2, 0.8};
const char kGreysBlack[] = "1100101010";
constexpr int kWidth = 10;
// Nine rows, each the one above turned by one pixel, so that every Adam7
// pass of an interlaced file holds pixels.
constexpr int kHeight = 9;

double greyAt(int x, int y) { return kGreys[(x + y) % kWidth]; }

std::vector<std::string> greysExpected() {
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y) {
        std::string row;
        for (int x = 0; x < kWidth; ++x)
            row += kGreysBlack[(x + y) % kWidth];
        rows.push_back(row);
    }
    return rows;
}

std::uint16_t level(double fraction, int depth) {
    return static_cast<std::uint16_t>(std::lround(fraction * ((1 << depth) - 1)));
}

// The grey picture as a PNG of the given colour type and depth: grey
// samples, the same value in R, G and B, an opaque alpha, or a palette of
// its greys.
PngSpec greyPng(int colourType, int depth) {
    PngSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.colourType = colourType;
    spec.depth = depth;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        for (const double g : kGreys) {
            const auto v = static_cast<png_byte>(level(g, 8));
            spec.palette.push_back({v, v, v});
        }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint16_t v = level(greyAt(x, y), depth);
            switch (colourType) {
            case PNG_COLOR_TYPE_PALETTE:
                spec.samples.push_back(static_cast<std::uint16_t>((x + y) % kWidth));
                break;
            case PNG_COLOR_TYPE_GRAY:
                spec.samples.push_back(v);
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                spec.samples.insert(spec.samples.end(), {v, level(1, depth)});
                break;
            case PNG_COLOR_TYPE_RGB:
                spec.samples.insert(spec.samples.end(), {v, v, v});
                break;
            default:
                spec.samples.insert(spec.samples.end(), {v, v, v, level(1, depth)});
            }
        }
    return spec;
}

// The grey picture as PBM, PGM or PPM, plain or raw, of `maxval` (above
// 255 two bytes a raw sample, most significant first).
std::string greyPnm(char kind, int maxval) {
    const bool pbm = kind == '1' || kind == '4';
    const bool colour = kind == '3' || kind == '6';
    const bool raw = kind >= '4';
    std::string file = std::string("P") + kind + "\n# a comment\n" + std::to_string(kWidth) + " " +
                       std::to_string(kHeight) + "\n";
    if (!pbm)
        file += std::to_string(maxval) + "\n";
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < kWidth; ++x) {
            if (pbm) {
                const bool black = kGreysBlack[(x + y) % kWidth] == '1';
                if (!raw)
                    file += black ? "1 " : "0 ";
                bits |= static_cast<std::uint8_t>((black ? 0x80u : 0u) >> (x % 8));
                if (raw && (x % 8 == 7 || x + 1 == kWidth)) {
                    file += static_cast<char>(bits);
                    bits = 0;
                }
                continue;
            }
            const auto v = static_cast<unsigned>(std::lround(greyAt(x, y) * maxval));
            for (int c = 0; c < (colour ? 3 : 1); ++c) {
                if (!raw)
                    file += std::to_string(v) + " ";
                else if (maxval > 255)
                    file.append({static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)});
                else
                    file += static_cast<char>(v);
            }
        }
        if (!raw)
            file += "\n";
    }
    return file;
}

Bitmap readOrFail(const std::string &bytes) {
    std::string error;
    std::optional<Bitmap> bitmap = readPictureFile(bytes, error);
    EXPECT_TRUE(bitmap.has_value()) << error;
    return bitmap ? *bitmap : Bitmap();
}

TEST(PictureTest, EveryKindOfFileGivesThePixelsOfItsStoredSamples) {
    const auto with = [](PngSpec spec, auto change) {
        change(spec);
        return spec;
    };
    const auto linear = [](PngSpec &s) { s.gamma = 1.0; };
    const auto interlaced = [](PngSpec &s) { s.interlaced = true; };
    const std::pair<const char *, std::string> cases[] = {
        {"png grey 1 bit", pngFile(greyPng(PNG_COLOR_TYPE_GRAY, 1))},
        {"png grey 2 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY, 2))},
        {"png grey 4 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY, 4))},
        {"png grey 8 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY, 8))},
        {"png grey 16 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY, 16))},
        {"png grey 8 bits, gAMA 1.0", pngFile(with(greyPng(PNG_COLOR_TYPE_GRAY, 8), linear))},
        {"png grey 16 bits, gAMA 1.0", pngFile(with(greyPng(PNG_COLOR_TYPE_GRAY, 16), linear))},
        {"png grey and alpha 8 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY_ALPHA, 8))},
        {"png grey and alpha 16 bits", pngFile(greyPng(PNG_COLOR_TYPE_GRAY_ALPHA, 16))},
        {"png rgb 8 bits", pngFile(greyPng(PNG_COLOR_TYPE_RGB, 8))},
        {"png rgb 16 bits", pngFile(greyPng(PNG_COLOR_TYPE_RGB, 16))},
        {"png rgb 8 bits, gAMA 1.0", pngFile(with(greyPng(PNG_COLOR_TYPE_RGB, 8), linear))},
        {"png rgba 8 bits", pngFile(greyPng(PNG_COLOR_TYPE_RGB_ALPHA, 8))},
        {"png rgba 16 bits, gAMA 1.0",
         pngFile(with(greyPng(PNG_COLOR_TYPE_RGB_ALPHA, 16), linear))},
        {"png palette", pngFile(greyPng(PNG_COLOR_TYPE_PALETTE, 8))},
        {"png palette, interlaced", pngFile(with(greyPng(PNG_COLOR_TYPE_PALETTE, 8), interlaced))},
        {"png grey 2 bits, interlaced", pngFile(with(greyPng(PNG_COLOR_TYPE_GRAY, 2), interlaced))},
        {"png rgb 16 bits, interlaced", pngFile(with(greyPng(PNG_COLOR_TYPE_RGB, 16), interlaced))},
        {"pbm plain (P1)", greyPnm('1', 1)},
        {"pgm plain (P2)", greyPnm('2', 255)},
        {"pgm plain (P2), maxval 1000", greyPnm('2', 1000)},
        {"ppm plain (P3), maxval 65535", greyPnm('3', 65535)},
        {"pbm raw (P4)", greyPnm('4', 1)},
        {"pgm raw (P5)", greyPnm('5', 255)},
        {"pgm raw (P5), 16 bits", greyPnm('5', 65535)},
        {"ppm raw (P6)", greyPnm('6', 255)},
        {"ppm raw (P6), 16 bits", greyPnm('6', 65535)},
    };
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(bytes.empty());
        const Bitmap bitmap = readOrFail(bytes);
        EXPECT_EQ(bitmap.width, kWidth);
        EXPECT_EQ(rowsOf(bitmap), greysExpected());
    }
}

// 40 % grey: black in 8 bits (102 of 255) and in 16 bits (26214 of 65535),
// and in both with a gAMA of 1.0, which a conversion to sRGB would make
// 66 %, white. 60 % is white in each.
TEST(PictureTest, FortyPercentGreyIsBlackAtEveryDepthAndGamma) {
    for (const int depth : {8, 16})
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + " bits" + (linear ? ", gAMA 1.0" : ""));
            PngSpec spec;
            spec.width = 2;
            spec.height = 1;
            spec.depth = depth;
            spec.samples = {level(0.4, depth), level(0.6, depth)};
            if (linear)
                spec.gamma = 1.0;
            EXPECT_EQ(rowsOf(readOrFail(pngFile(spec))), std::vector<std::string>{"10"});
        }
}

// Colours by their luma and transparency by alpha, palette tRNS and a tRNS
// colour: a pixel is black when at least half opaque and dark.
TEST(PictureTest, ColoursAndTransparency) {
    // Red (luma 0.299: black), green (0.587: white), blue (0.114: black),
    // then black at alpha 127, 128 of 255, then 0.4 and 0.6.
    const double rgba[][4] = {{1, 0, 0, 1},           {0, 1, 0, 1},           {0, 0, 1, 1},
                              {0, 0, 0, 127 / 255.0}, {0, 0, 0, 128 / 255.0}, {0, 0, 0, 0.4},
                              {0, 0, 0, 0.6}};
    const std::string expected = "1010101";
    for (const int depth : {8, 16}) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        PngSpec spec;
        spec.width = 7;
        spec.height = 1;
        spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        spec.depth = depth;
        for (const auto &p : rgba)
            for (const double c : p)
                spec.samples.push_back(level(c, depth));
        EXPECT_EQ(rowsOf(readOrFail(pngFile(spec))), std::vector<std::string>{expected});
        // The same as grey and alpha: the colours' lumas as greys.
        PngSpec grey = spec;
        grey.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        grey.samples.clear();
        for (const auto &p : rgba)
            grey.samples.insert(
                grey.samples.end(),
                {level(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2], depth), level(p[3], depth)});
        EXPECT_EQ(rowsOf(readOrFail(pngFile(grey))), std::vector<std::string>{expected});
    }
    PngSpec palette;
    palette.width = 7;
    palette.height = 1;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    for (const auto &p : rgba) {
        palette.palette.push_back({static_cast<png_byte>(level(p[0], 8)),
                                   static_cast<png_byte>(level(p[1], 8)),
                                   static_cast<png_byte>(level(p[2], 8))});
        palette.paletteAlpha.push_back(static_cast<png_byte>(level(p[3], 8)));
        palette.samples.push_back(static_cast<std::uint16_t>(palette.samples.size()));
    }
    EXPECT_EQ(rowsOf(readOrFail(pngFile(palette))), std::vector<std::string>{expected});
    // A tRNS grey: black pixels of that grey are transparent, so white.
    for (const int depth : {8, 16}) {
        PngSpec keyed;
        keyed.width = 3;
        keyed.height = 1;
        keyed.depth = depth;
        keyed.samples = {0, level(0.2, depth), level(1, depth)};
        png_color_16 key{};
        key.gray = level(0.2, depth);
        keyed.transparent = key;
        EXPECT_EQ(rowsOf(readOrFail(pngFile(keyed))), std::vector<std::string>{"100"}) << depth;
    }
}

// A standard CRC-32, for a PNG header changed after it was written.
std::uint32_t crcOf(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A white grey PNG of `width` x `rows` whose header claims `claimed`
// rows, its IHDR's CRC made right; `cut` leaves out what follows the
// IDAT chunk (IEND).
std::string lyingPng(int width, int rows, int claimed, bool cut) {
    PngSpec spec;
    spec.width = width;
    spec.height = rows;
    spec.samples.assign(static_cast<std::size_t>(width) * rows, 255);
    std::string png = pngFile(spec);
    // Signature (8), IHDR length and type (8), width (4), height (4).
    for (int i = 0; i < 4; ++i)
        png[20 + i] = static_cast<char>(static_cast<std::uint32_t>(claimed) >> (24 - 8 * i));
    const std::uint32_t crc = crcOf(std::string_view(png).substr(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    if (cut)
        png.resize(png.size() - 12);
    return png;
}

// Headers that claim far more than the data: 32760 x 32767 pixels (a
// bitmap of 134 MB, an RGBA picture of 4.3 GB) in a file of a hundred
// bytes, and PNM files with three rows of a claimed 32767.
const std::pair<const char *, std::string> &lyingCase(int i) {
    static const std::pair<const char *, std::string> cases[] = {
        {"png whose data ends early", lyingPng(kFixMaxWidth, 3, kFixMaxHeight, false)},
        {"png cut after its data", lyingPng(kFixMaxWidth, 3, kFixMaxHeight, true)},
        {"pgm raw", "P5\n32760 32767\n255\n" + std::string(3 * 32760, '\x80')},
        {"pbm raw", "P4\n32760 32767\n" + std::string(3 * 4095, '\0')},
        {"ppm plain", "P3\n2 32767\n255\n" + std::string(3, '\n') + "1 2 3 4 5 6\n" +
                          "1 2 3 4 5 6\n1 2 3 4 5 6\n"},
    };
    return cases[i];
}
constexpr int kLyingCases = 5;

TEST(PictureTest, LyingHeadersFailWhereTheDataEnds) {
    for (int i = 0; i < kLyingCases; ++i) {
        const auto &[what, bytes] = lyingCase(i);
        SCOPED_TRACE(what);
        if (i < 2) {
            EXPECT_LT(bytes.size(), 200u) << "a PNG of a hundred bytes";
        }
        std::string error;
        EXPECT_FALSE(readPictureFile(bytes, error).has_value());
        EXPECT_NE(error.find("(after 3 of its rows)"), std::string::npos) << error;
        const FixedText fixed = fixFileBytes(bytes, "x");
        EXPECT_FALSE(fixed.ok());
        EXPECT_EQ(fixed.error, error);
    }
}

// The VM size of this process in bytes, from /proc/self/statm.
std::size_t addressSpace() {
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Each lying file read in a child process whose address space may grow by
// 48 MB only: a reader that allocated by the header (a 134 MB bitmap, a
// whole decoded picture) would run out of memory before the data ends.
TEST(PictureTest, LyingHeadersTakeTheMemoryOfTheRowsReadOnly) {
    for (int i = 0; i < kLyingCases; ++i) {
        SCOPED_TRACE(lyingCase(i).first);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{addressSpace() + (48u << 20), addressSpace() + (48u << 20)};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(3);
            std::string error;
            const bool read = readPictureFile(lyingCase(i).second, error).has_value();
            if (read || error.find("(after 3 of its rows)") == std::string::npos) {
                std::fprintf(stderr, "error: %s\n", error.c_str());
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << " (exit " << WEXITSTATUS(status) << ")";
    }
}

// The pen's limits come from the header, before any row is read.
TEST(PictureTest, PicturesBeyondThePenAreRefusedByTheirHeader) {
    const std::string cases[] = {
        lyingPng(8, 1, kFixMaxHeight + 1, true),
        "P5\n32761 1\n255\n",
        "P1\n1 32768\n",
    };
    for (const std::string &bytes : cases) {
        std::string error;
        EXPECT_FALSE(readPictureFile(bytes, error).has_value());
        EXPECT_NE(error.find("beyond the reach of the printing product's pen (at most 32760 x "
                             "32767)"),
                  std::string::npos)
            << error;
    }
    PngSpec wide;
    wide.width = kFixMaxWidth + 1;
    wide.height = 1;
    wide.depth = 1;
    wide.samples.assign(kFixMaxWidth + 1, 1);
    std::string error;
    EXPECT_FALSE(readPictureFile(pngFile(wide), error).has_value());
    EXPECT_NE(error.find("PNG picture of 32761 x 1 pixels is beyond the reach"), std::string::npos)
        << error;
}

// The text given in pieces, small and large (several threads make a text
// of this many entries), with CR LF and LF, is the text made whole; that
// text reads back as the picture with verdict 0; a `put` that fails stops
// the writing.
TEST(PictureTest, TextWrittenInPiecesIsTheWholeText) {
    std::mt19937 random(5);
    const auto randomBitmap = [&](int width, int height) {
        Bitmap bitmap(width, height);
        for (std::uint8_t &byte : bitmap.data)
            byte = static_cast<std::uint8_t>(random());
        return bitmap;
    };
    const std::pair<int, int> sizes[] = {{1, 1}, {9, 3}, {16, 2}, {13, 5}, {8192, 800}};
    for (const auto &[width, height] : sizes)
        for (const LineEnd lineEnd : {LineEnd::Lf, LineEnd::CrLf}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const Bitmap bitmap = randomBitmap(width, height);
            const std::string whole = xbmTextOf(bitmap, "pic", lineEnd);
            EXPECT_EQ(whole.size(), xbmTextSize(bitmap, "pic", lineEnd));
            std::string pieces;
            int calls = 0;
            EXPECT_TRUE(writeXbmText(bitmap, "pic", lineEnd, [&](std::string_view piece) {
                pieces += piece;
                ++calls;
                return true;
            }));
            EXPECT_EQ(pieces, whole);
            if (width == 8192) {
                EXPECT_GT(calls, 4) << "a large text comes in pieces";
                if (lineEnd == LineEnd::Lf) {
                    EXPECT_EQ(faultOfFixedText(whole, bitmap), "");
                }
            }
            int stopped = 0;
            EXPECT_FALSE(writeXbmText(bitmap, "pic", lineEnd, [&](std::string_view) {
                ++stopped;
                return false;
            }));
            EXPECT_EQ(stopped, 1);
        }
}

} // namespace
