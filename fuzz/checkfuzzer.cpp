// Arbitrary bytes as a file given to quiventa-check: the text a paste of
// them gives, the picture the renderer makes of it, and the check report.
// The picture must be pixel for pixel what the painter paints (recorded
// plainly here, not through the picture's own surface), its PBM and PNG
// files must hold exactly those pixels, and the report's JSON must parse.
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/check/xbmlayout.h"
#include "core/json/reportjson.h"
#include "core/picture/renderpicture.h"
#include "core/png/picturewriter.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xlib/standardreader.h"
#include "fuzzcheck.h"
#include "tests/support/checkof.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The picture's files against the plain grid, built here pixel by pixel:
// PBM bytes (black set, unpainted white) and PNG read back by libpng as
// grey and alpha (unpainted transparent). Each is one comparison of bytes,
// so that wide pictures stay cheap to check.
void checkFiles(const Picture &picture, const PlainSurface &plain, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    const std::size_t header = pbm.size();
    pbm.resize(header + rowBytes * static_cast<std::size_t>(height), '\0');
    std::vector<std::uint8_t> ga(2 * static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const auto &row = plain.rows[static_cast<std::size_t>(y)];
        for (std::size_t x = 0; x < row.size(); ++x) {
            const std::size_t i = 2 * (static_cast<std::size_t>(y) * width + x);
            if (row[x] == Pixel::Unpainted)
                continue;
            ga[i + 1] = 255;
            if (row[x] == Pixel::White) {
                ga[i] = 255;
            } else {
                pbm[header + rowBytes * static_cast<std::size_t>(y) + x / 8] |=
                    static_cast<char>(0x80 >> (x % 8));
            }
        }
    }
    require(quiventa::encodePicture(picture, quiventa::PictureFormat::Pbm) == pbm,
            "the PBM holds the painter's pixels, unpainted ones white");
    if (picture.empty())
        return;
    const std::string png = quiventa::encodePicture(picture, quiventa::PictureFormat::Png);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    require(png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0,
            "libpng reads the PNG");
    image.format = PNG_FORMAT_GA;
    require(static_cast<int>(image.width) == width && static_cast<int>(image.height) == height,
            "the PNG has the picture's size");
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    require(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0,
            "libpng decodes the PNG");
    // A transparent pixel's grey says nothing.
    for (std::size_t i = 0; i < pixels.size(); i += 2)
        if (pixels[i + 1] == 0)
            pixels[i] = 0;
    require(pixels == ga, "the PNG holds the painter's pixels, unpainted ones transparent");
}

} // namespace

// A few bytes can declare a picture of gigabytes, which Xlib then asks
// malloc for before it finds that the data is missing (the check refuses
// such sizes, the Xlib call aside). The sanitizer answers requests above
// 256 MB with a null pointer, as the C library answers those beyond the
// machine's memory (Xlib then reports "no memory", a refusal all the
// same), rather than poisoning gigabytes on every such input. A smaller
// quarantine than the default keeps the many short executions fast; a
// use after free is still found for the memory freed last.
extern "C" const char *__asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256:quarantine_size_mb=64";
}

// The report's edits, made together, make the file print as a standard
// reader shows it and leave that reader's picture as it was; only a file
// the standard reader refuses, or whose picture is beyond the pen, has no
// remedy.
static void requireEditsKeepTheirPromise(std::string_view bytes,
                                         const quiventa::CheckReport &report) {
    using quiventa::Remedy;
    const std::optional<std::string> edited = quiventa::withEditsMade(bytes, report.findings);
    require(edited.has_value(), "the report's edits do not overlap");
    if (report.remedy == Remedy::Impossible) {
        require(!report.standard.ok || report.standard.width > quiventa::kFixMaxWidth ||
                    report.standard.height > quiventa::kFixMaxHeight,
                "only a refused file or one beyond the pen has no remedy");
        return;
    }
    if (report.remedy == Remedy::NoneNeeded)
        require(report.verdict == quiventa::Verdict::SameAsStandard,
                "nothing is needed only where the file prints right");
    const quiventa::CheckReport again = quiventa::testing::checkOf("edited", *edited);
    require(again.verdict == quiventa::Verdict::SameAsStandard,
            "the edits make the file print as a standard reader shows it");
    require(quiventa::samePicture(again.standard, report.standard),
            "the edits leave the standard reader's picture as it was");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string text = quiventa::textAsPasted(bytes);
    require(text.find('\n') == std::string::npos || text.find("\n") != 0,
            "a text never starts with a lone LF");
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 1))
        require(p > 0 && text[p - 1] == '\r', "every LF of the text follows a CR");

    const Picture picture = quiventa::renderXbmText(text);
    const quiventa::XbmDigits digits = quiventa::parseXbmText(text);
    PlainSurface plain;
    std::int16_t penX = 0, penY = 0;
    quiventa::drawDigits(digits, plain, penX, penY);
    int width = 0;
    for (const auto &row : plain.rows)
        width = std::max(width, static_cast<int>(row.size()));
    const int height = width ? static_cast<int>(plain.rows.size()) : 0;
    require(picture.width() == width && picture.height() == height,
            "the picture is the smallest rectangle holding what the painter painted");
    checkFiles(picture, plain, width, height);
    require(picture == quiventa::paintPicture(digits),
            "the renderer and the recording surface agree");
    require(quiventa::renderXbmFile(bytes) == picture,
            "the file's bytes render as the text a paste of them gives");

    const quiventa::CheckReport report = quiventa::testing::checkOf("fuzz", bytes);
    require(nlohmann::json::accept(quiventa::formatReportJson(report)), "the JSON parses");
    require(!quiventa::formatReportText(report).empty(), "the text report says something");
    require(report.verdict != quiventa::Verdict::Unreadable, "a text is always readable");
    for (const auto &f : report.findings)
        require(f.line >= 0 && f.column >= 0 && (f.line == 0) == (f.column == 0),
                "a finding names a line and a column, or neither");
    requireEditsKeepTheirPromise(bytes, report);
    return 0;
}
