/*
 * Decodes a PNG held in memory to RGBA and reduces each pixel to black or white. The header is
 * read first, so the size limits are checked before memory for the pixels is requested. A failure
 * puts its reason in the error text, releases what libpng holds and returns nothing.
 */
#include "pngbitmap.h"

#include <png.h>

#include <memory>
#include <vector>

namespace quiventa {

bool looksLikePng(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

std::optional<Bitmap> readPngBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    std::string &error) {
    // libpng's simplified interface: it reports errors in `message` and
    // frees what it allocated, with no longjmp into this code.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const auto fail = [&](const std::string &what) -> std::optional<Bitmap> {
        // libpng's own message follows after a colon when it left one.
        error = what + (image.message[0] ? std::string(": ") + image.message : std::string());
        png_image_free(&image);
        return std::nullopt;
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail("libpng cannot read the PNG picture");
    if (image.width == 0 || image.height == 0)
        return fail("the PNG picture has no pixels");
    if (image.width > static_cast<png_uint_32>(maxWidth) ||
        image.height > static_cast<png_uint_32>(maxHeight)) {
        const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
        png_image_free(&image);
        error = "the PNG picture of " + size +
                " pixels is beyond the reach of the printing product's pen (at most " +
                std::to_string(maxWidth) + " x " + std::to_string(maxHeight) + ")";
        return std::nullopt;
    }
    // Eight-bit RGBA, as the file holds it (no gamma conversion to linear
    // light), with a palette's and tRNS's transparency as alpha.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels;
    try {
        pixels.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc &) {
        return fail("not enough memory for the PNG picture");
    }
    // A stride of 0 asks libpng for tightly packed rows, which is why the loop below can step 4
    // bytes a pixel across row ends. With no background given, the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return fail("libpng cannot decode the PNG picture");
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_byte *p = pixels.data();
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x, p += 4) {
            // The weights add up to 1000, so white gives 255000. Doubling the luma tests for half
            // without a fraction: a grey of 127 gives 254000 and is black, 128 gives 256000 and
            // stays white.
            const unsigned luma = 299u * p[0] + 587u * p[1] + 114u * p[2];
            if (p[3] >= 128 && 2 * luma < 1000u * 255u)
                bitmap.setBlack(x, y);
        }
    png_image_free(&image);
    return bitmap;
}

} // namespace quiventa
