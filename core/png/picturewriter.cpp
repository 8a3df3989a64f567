#include "picturewriter.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quiventa {
namespace {

// A dot counts only after the last slash or backslash: "a.b/c" has no extension, while "a.b/c.PNG"
// gives "png". Just the ASCII letters are lowered, so the result does not depend on the locale.
std::string lowerExtension(const std::string &path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The bytes of encodePicture, in memory.
class StringOutput final : public WriteSink {
public:
    explicit StringOutput(std::string &s) : s_(s) {}
    bool write(const void *data, std::size_t size) override {
        s_.append(static_cast<const char *>(data), size);
        return true;
    }

private:
    std::string &s_;
};

// P4: a row of (width + 7) / 8 bytes, a set bit black. Unpainted pixels
// are clear in the black plane, so they come out white.
bool writePbm(const Picture &picture, WriteSink &out) {
    const std::string header =
        "P4\n" + std::to_string(picture.width()) + " " + std::to_string(picture.height()) + "\n";
    if (!out.write(header.data(), header.size()))
        return false;
    // A width of 10 needs 2 bytes a row. When the stride is the same, the rows follow each other
    // without gaps and one write takes them all; otherwise each row is written without the spare
    // bytes at its end. The height test keeps row 0 from being asked for in a picture without
    // rows.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width() + 7) / 8;
    if (rowBytes == picture.stride() && picture.height() > 0)
        return out.write(picture.blackRow(0),
                         rowBytes * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        if (!out.write(picture.blackRow(y), rowBytes))
            return false;
    return true;
}

// PNG: a palette of two bits a pixel, 0 transparent (unpainted), 1 white,
// 2 black; four pixels a byte, the leftmost in the top two bits.
//
// For each byte of the black plane (eight pixels, the leftmost in the top
// bit), its eight painted pixels as two bytes of the PNG row.
constexpr std::array<std::array<png_byte, 2>, 256> makePaintedPairs() {
    std::array<std::array<png_byte, 2>, 256> pairs{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) {
            const unsigned value = (b >> (7 - i)) & 1 ? 2 : 1;
            pairs[b][i / 4] = static_cast<png_byte>(pairs[b][i / 4] | value << (6 - 2 * (i % 4)));
        }
    return pairs;
}
constexpr auto kPaintedPairs = makePaintedPairs();

void packRow(const Picture &picture, int y, std::vector<png_byte> &row) {
    std::fill(row.begin(), row.end(), png_byte{0});
    const std::uint8_t *black = picture.blackRow(y);
    const int end = picture.paintedAsPrefixes() ? std::min(picture.paintedEnd(y), picture.width())
                                                : picture.width();
    int x = 0;
    if (picture.paintedAsPrefixes()) {
        // Whole bytes of painted pixels through the table.
        for (; x + 8 <= end; x += 8) {
            const auto &pair = kPaintedPairs[black[x / 8]];
            row[static_cast<std::size_t>(x) / 4] = pair[0];
            row[static_cast<std::size_t>(x) / 4 + 1] = pair[1];
        }
    }
    for (; x < end; ++x) {
        if (!picture.paintedAsPrefixes() && !picture.isPainted(x, y))
            continue;
        const unsigned value = (black[x / 8] >> (7 - x % 8)) & 1 ? 2 : 1;
        row[static_cast<std::size_t>(x) / 4] |= static_cast<png_byte>(value << (6 - 2 * (x % 4)));
    }
}

void pngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto *out = static_cast<WriteSink *>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in writePngRows, which then returns false.
    if (!out->write(data, size))
        png_error(png, "write failed");
}
void pngFlush(png_structp) {}

// The libpng calls, apart from anything with a destructor: a write error
// returns here through longjmp.
bool writePngRows(png_structp png, png_infop info, const Picture &picture, WriteSink &out,
                  std::vector<png_byte> &row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // zlib's fastest level: on two-bit rows it compresses nearly as well as
    // the default (level 6) at several times the speed. The rows are not
    // filtered (libpng's default for a palette).
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 2, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 3);
    png_byte alpha[1] = {0};
    png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y) {
        packRow(picture, y, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

bool writePng(const Picture &picture, WriteSink &out) {
    if (picture.empty())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The row buffer is made here, outside writePngRows, so that an error jump passes over no
    // destructor. Four pixels share a byte, rounded up: a width of 5 takes 2 bytes.
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width() + 3) / 4);
    const bool written = writePngRows(png, info, picture, out, row);
    png_destroy_write_struct(&png, &info);
    return written;
}

bool encodeTo(const Picture &picture, PictureFormat format, WriteSink &out) {
    return format == PictureFormat::Pbm ? writePbm(picture, out) : writePng(picture, out);
}

} // namespace

std::optional<PictureFormat> pictureFormatForPath(const std::string &path) {
    const std::string ext = lowerExtension(path);
    if (ext == "pbm")
        return PictureFormat::Pbm;
    if (ext == "png")
        return PictureFormat::Png;
    return std::nullopt;
}

std::string encodePicture(const Picture &picture, PictureFormat format) {
    std::string bytes;
    StringOutput out(bytes);
    // What was appended before a failure is dropped, so the caller never gets a partial image.
    if (!encodeTo(picture, format, out))
        bytes.clear();
    return bytes;
}

std::optional<WriteError> savePicture(const Picture &picture, const std::string &path,
                                      PictureFormat format, const SafeWriteOptions &options) {
    if (format == PictureFormat::Png && picture.empty()) {
        const TemplateText empty{QUIVENTA_NOOP("FileMessage", "the picture is empty")};
        return WriteError{WriteError::Kind::Failed, path, empty.english(), empty};
    }
    return writeFileSafely(
        path, [&](WriteSink &out) { return encodeTo(picture, format, out); }, options,
        QUIVENTA_NOOP("FileMessage", "the picture could not be encoded"));
}

} // namespace quiventa
