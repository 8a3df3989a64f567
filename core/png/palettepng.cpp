/*
 * Checks the size, the palette and the number of indices, then has libpng write an eight-bit
 * palette image row by row into a string. encodePalettePng owns the string and the libpng
 * structures, while writeRows makes the calls that may jump out on an error, so the structures are
 * released on success and failure alike.
 */
#include "palettepng.h"

#include <png.h>

namespace quiventa {
namespace {

// The I/O pointer is the string handed to png_set_write_fn, so the file grows there piece by
// piece.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), size);
}
void noFlush(png_structp) {}

// The libpng calls, apart from anything with a destructor: an error
// returns here through longjmp.
bool writeRows(png_structp png, png_infop info, int width, int height,
               const std::vector<std::uint8_t> &indices, const std::vector<PaletteEntry> &palette,
               std::string &out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // encodePalettePng has refused palettes of more than 256 entries, so the loop stays within
    // both arrays.
    png_color colours[256];
    png_byte alpha[256];
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
        alpha[i] = palette[i].a;
    }
    png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
    png_set_tRNS(png, info, alpha, static_cast<int>(palette.size()), nullptr);
    png_write_info(png, info);
    // Rows lie back to back without padding: with a width of 5, row 2 starts at index 10.
    for (int y = 0; y < height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(indices.data() + static_cast<std::size_t>(y) * width));
    png_write_end(png, info);
    return true;
}

} // namespace

std::string encodePalettePng(int width, int height, const std::vector<std::uint8_t> &indices,
                             const std::vector<PaletteEntry> &palette) {
    // The product is taken in std::size_t because two large ints could overflow. Surplus indices
    // are accepted and ignored.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
        indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::string out;
    const bool written = writeRows(png, info, width, height, indices, palette, out);
    png_destroy_write_struct(&png, &info);
    if (!written)
        out.clear();
    return out;
}

} // namespace quiventa
