// Arbitrary bytes as a file given to quiventa-check: the text a paste of
// them gives, the picture the renderer makes of it, and the check report.
// The picture must be pixel for pixel what the painter paints (recorded
// plainly here, not through the picture's own surface), its PBM and PNG
// files must hold exactly those pixels, and the report's JSON must parse.
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/check/standardreader.h"
#include "core/picture/picturewriter.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "fuzzcheck.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using quiventa::Picture;
using quiventa::Pixel;
using quiventa::fuzzing::require;

namespace {

// Every painted pixel in a plain grid of rows.
class PlainSurface : public quiventa::DrawingSurface {
public:
    std::vector<std::vector<Pixel>> rows;
    void setDrawMode(quiventa::DrawMode mode) override { mode_ = mode; }
    void drawLine(int x1, int y, int x2) override {
        if (rows.size() <= static_cast<std::size_t>(y))
            rows.resize(static_cast<std::size_t>(y) + 1);
        auto &row = rows[static_cast<std::size_t>(y)];
        if (row.size() < static_cast<std::size_t>(x2))
            row.resize(static_cast<std::size_t>(x2), Pixel::Unpainted);
        for (int x = x1; x < x2; ++x)
            row[static_cast<std::size_t>(x)] =
                mode_ == quiventa::DrawMode::Black ? Pixel::Black : Pixel::White;
    }
    double clientWidth() const override { return 32768; }
    double clientHeight() const override { return 32768; }
    void fillRect(int, int, int, int, quiventa::Rgb) override {}

private:
    quiventa::DrawMode mode_ = quiventa::DrawMode::Black;
};

Pixel plainAt(const PlainSurface &s, int x, int y) {
    if (static_cast<std::size_t>(y) >= s.rows.size())
        return Pixel::Unpainted;
    const auto &row = s.rows[static_cast<std::size_t>(y)];
    return static_cast<std::size_t>(x) < row.size() ? row[static_cast<std::size_t>(x)]
                                                    : Pixel::Unpainted;
}

void checkPbm(const Picture &picture) {
    const std::string pbm = quiventa::encodePicture(picture, quiventa::PictureFormat::Pbm);
    const std::string header =
        "P4\n" + std::to_string(picture.width()) + " " + std::to_string(picture.height()) + "\n";
    require(pbm.compare(0, header.size(), header) == 0, "the PBM header gives the size");
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width() + 7) / 8;
    require(pbm.size() == header.size() + rowBytes * static_cast<std::size_t>(picture.height()),
            "the PBM holds every row");
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const auto byte = static_cast<unsigned char>(
                pbm[header.size() + rowBytes * static_cast<std::size_t>(y) +
                    static_cast<std::size_t>(x / 8)]);
            require(((byte >> (7 - x % 8)) & 1) == (picture.at(x, y) == Pixel::Black),
                    "a PBM pixel is black exactly where the painter painted black");
        }
    for (int y = 0; y < picture.height(); ++y)
        if (picture.width() % 8) {
            const auto last = static_cast<unsigned char>(
                pbm[header.size() + rowBytes * static_cast<std::size_t>(y) + rowBytes - 1]);
            require((last & (0xFF >> (picture.width() % 8))) == 0, "PBM padding bits are clear");
        }
}

// Reads the PNG back with libpng as 8-bit grey and alpha.
void checkPng(const Picture &picture) {
    const std::string png = quiventa::encodePicture(picture, quiventa::PictureFormat::Png);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    require(png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0,
            "libpng reads the PNG");
    image.format = PNG_FORMAT_GA;
    require(static_cast<int>(image.width) == picture.width() &&
                static_cast<int>(image.height) == picture.height(),
            "the PNG has the picture's size");
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    require(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0,
            "libpng decodes the PNG");
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::size_t i = 2 * (static_cast<std::size_t>(y) * image.width + x);
            const Pixel p = picture.at(x, y);
            if (p == Pixel::Unpainted) {
                require(pixels[i + 1] == 0, "an unpainted pixel is transparent in the PNG");
            } else {
                require(pixels[i + 1] == 255, "a painted pixel is opaque in the PNG");
                require(pixels[i] == (p == Pixel::Black ? 0 : 255),
                        "a PNG pixel has the painter's colour");
            }
        }
}

} // namespace

// A few bytes can declare a picture of gigabytes, which Xlib then asks
// malloc for before it finds that the data is missing. The C library
// answers such a request with a null pointer (and Xlib with "no memory");
// the sanitizer is told to do the same rather than stop the run.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string text = quiventa::textAsPasted(bytes);
    require(text.find('\n') == std::string::npos || text.find("\n") != 0,
            "a text never starts with a lone LF");
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 1))
        require(p > 0 && text[p - 1] == '\r', "every LF of the text follows a CR");

    const Picture picture = quiventa::renderXbmText(text);
    PlainSurface plain;
    std::int16_t penX = 0, penY = 0;
    quiventa::drawDigits(quiventa::parseXbmText(text), plain, penX, penY);
    int width = 0;
    for (const auto &row : plain.rows)
        width = std::max(width, static_cast<int>(row.size()));
    const int height = width ? static_cast<int>(plain.rows.size()) : 0;
    require(picture.width() == width && picture.height() == height,
            "the picture is the smallest rectangle holding what the painter painted");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            require(picture.at(x, y) == plainAt(plain, x, y), "each pixel is the painter's");
    require(picture == quiventa::paintPicture(quiventa::parseXbmText(text)),
            "the renderer and the recording surface agree");
    require(quiventa::renderXbmFile(bytes) == picture,
            "the file's bytes render as the text a paste of them gives");
    checkPbm(picture);
    if (!picture.empty())
        checkPng(picture);

    const quiventa::CheckReport report =
        quiventa::checkXbmText("fuzz", text, quiventa::readStandardXbm(bytes));
    require(nlohmann::json::accept(quiventa::formatReportJson(report)), "the JSON parses");
    require(!quiventa::formatReportText(report).empty(), "the text report says something");
    require(report.verdict != quiventa::Verdict::Unreadable, "a text is always readable");
    for (const auto &f : report.findings)
        require(f.line >= 0 && f.column >= 0 && (f.line == 0) == (f.column == 0),
                "a finding names a line and a column, or neither");
    return 0;
}
