// PNG files of every kind a reader must take, made in memory with libpng's
// writer: any colour type and bit depth, a palette with or without
// transparency, a tRNS colour, a gAMA chunk, Adam7 interlacing. The test
// that includes this links libpng (PNG::PNG).
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quiventa::testing {

struct PngSpec {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    // Row by row, pixel by pixel, each pixel's channels (a palette index
    // for PNG_COLOR_TYPE_PALETTE), each sample below 2^depth.
    std::vector<std::uint16_t> samples;
    std::vector<png_color> palette;
    // The palette's alpha values (its tRNS chunk), when not empty.
    std::vector<png_byte> paletteAlpha;
    // The transparent grey or RGB colour (tRNS) of other colour types.
    std::optional<png_color_16> transparent;
    // The file's gAMA, e.g. 1.0 for linear samples.
    std::optional<double> gamma;
    bool interlaced = false;
};

inline int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

namespace detail {

inline void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), size);
}
inline void noFlush(png_structp) {}

// libpng's part, apart from what has a destructor. False on an error.
inline bool writePng(png_structp png, png_infop info, const PngSpec &spec,
                     std::vector<png_bytep> &rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width),
                 static_cast<png_uint_32>(spec.height), spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(),
                     static_cast<int>(spec.paletteAlpha.size()), nullptr);
    if (spec.transparent)
        png_set_tRNS(png, info, nullptr, 0, &*spec.transparent);
    if (spec.gamma)
        png_set_gAMA(png, info, *spec.gamma);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace detail

// The PNG file of `spec`, or empty when libpng refuses it.
inline std::string pngFile(const PngSpec &spec) {
    const int channels = channelsOf(spec.colourType);
    const std::size_t rowBytes =
        (static_cast<std::size_t>(spec.width) * channels * spec.depth + 7) / 8;
    std::vector<png_byte> pixels(rowBytes * static_cast<std::size_t>(spec.height), 0);
    for (int y = 0; y < spec.height; ++y)
        for (int i = 0; i < spec.width * channels; ++i) {
            const std::uint16_t v =
                spec.samples[static_cast<std::size_t>(y) * spec.width * channels + i];
            png_byte *row = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
            if (spec.depth == 16) {
                row[2 * i] = static_cast<png_byte>(v >> 8);
                row[2 * i + 1] = static_cast<png_byte>(v);
            } else if (spec.depth == 8) {
                row[i] = static_cast<png_byte>(v);
            } else {
                const int bit = i * spec.depth;
                row[bit / 8] |= static_cast<png_byte>(v << (8 - spec.depth - bit % 8));
            }
        }
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    png_set_write_fn(png, &out, detail::appendBytes, detail::noFlush);
    const bool written = detail::writePng(png, info, spec, rows);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}

} // namespace quiventa::testing
