#include "pngbitmap.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quiventa {
namespace {

// What the read callbacks share with the reading: the bytes, how far they
// are read, and libpng's last error message.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
    char message[160] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto *source = static_cast<Source *>(png_get_error_ptr(png));
    std::strncpy(source->message, message ? message : "", sizeof source->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at)
        png_error(png, QUIVENTA_NOOP("FileMessage", "the file ends before the picture does"));
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

// The samples of a row as libpng gives them after the transformations
// set below: 1 to 4 channels (grey, grey and alpha, RGB, RGBA) of 8 or 16
// bits, 16-bit ones big-endian as the file stores them.
struct SampleLayout {
    int channels = 1;
    bool sixteen = false;
};

// The black pixels of `count` pixels of 8-bit grey, as bits: 2 v < 255,
// that is v below 128, the sample's top bit clear.
void thresholdGrey8(const png_byte *p, png_uint_32 count, std::uint8_t *out) {
    png_uint_32 i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned black = ~static_cast<unsigned>(_mm_movemask_epi8(v));
        out[i / 8] = static_cast<std::uint8_t>(black);
        out[i / 8 + 1] = static_cast<std::uint8_t>(black >> 8);
    }
#endif
    for (; i < count; i += 8) {
        std::uint8_t byte = 0;
        for (png_uint_32 k = 0; k < 8 && i + k < count; ++k)
            byte |= static_cast<std::uint8_t>((p[i + k] < 128 ? 1u : 0u) << k);
        out[i / 8] = byte;
    }
}

// Any other layout: a pixel is black when it is at least half opaque
// (2 alpha >= full scale) and dark (2 luma < full scale, luma 0.299 R +
// 0.587 G + 0.114 B, in thousandths), full scale 255 or 65535.
template <int Channels, bool Sixteen>
void thresholdPixels(const png_byte *p, png_uint_32 count, std::uint8_t *out) {
    constexpr std::uint32_t full = Sixteen ? 65535 : 255;
    const auto sample = [p](std::size_t at) -> std::uint32_t {
        if constexpr (Sixteen)
            return static_cast<std::uint32_t>(p[2 * at]) << 8 | p[2 * at + 1];
        else
            return p[at];
    };
    std::uint8_t byte = 0;
    for (png_uint_32 i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * Channels;
        bool black;
        if constexpr (Channels <= 2)
            black = 2 * sample(at) < full;
        else
            black =
                2 * (299 * sample(at) + 587 * sample(at + 1) + 114 * sample(at + 2)) < 1000 * full;
        if constexpr (Channels == 2 || Channels == 4)
            black = black && 2 * sample(at + Channels - 1) >= full;
        byte |= static_cast<std::uint8_t>((black ? 1u : 0u) << (i % 8));
        if (i % 8 == 7 || i + 1 == count) {
            out[i / 8] = byte;
            byte = 0;
        }
    }
}

// The black pixels of a row, as bits from the least significant one:
// whole bytes, those beyond `count` pixels clear.
void thresholdRow(const png_byte *p, png_uint_32 count, const SampleLayout &layout,
                  std::uint8_t *out) {
    using Threshold = void (*)(const png_byte *, png_uint_32, std::uint8_t *);
    static constexpr Threshold kEight[] = {thresholdGrey8, thresholdPixels<2, false>,
                                           thresholdPixels<3, false>, thresholdPixels<4, false>};
    static constexpr Threshold kSixteen[] = {thresholdPixels<1, true>, thresholdPixels<2, true>,
                                             thresholdPixels<3, true>, thresholdPixels<4, true>};
    (layout.sixteen ? kSixteen : kEight)[layout.channels - 1](p, count, out);
}

// How far a reading came, for the caller's messages.
struct Progress {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool headerRead = false;
    bool beyondLimits = false;
    // Rows of the picture (of the last pass, for an interlaced one) read.
    png_uint_32 rowsRead = 0;
    int pass = 0;
    int passes = 1;
};

// One row of samples as libpng gives them after the transformations set
// below (8 or 16 bits, grey, grey and alpha, RGB or RGBA), thresholded
// into `bitmap`: pixel i of the row at (firstColumn + i * columnStep, y).
void putRow(const png_byte *row, png_uint_32 count, const SampleLayout &layout, Bitmap &bitmap,
            int y, png_uint_32 firstColumn, png_uint_32 columnStep, std::vector<png_byte> &bits) {
    std::uint8_t *out = bitmap.data.data() + static_cast<std::size_t>(y) * bitmap.rowBytes();
    if (columnStep == 1) {
        thresholdRow(row, count, layout, out);
        return;
    }
    bits.assign((count + 7) / 8, 0);
    thresholdRow(row, count, layout, bits.data());
    for (png_uint_32 i = 0; i < count; ++i)
        if ((bits[i / 8] >> (i % 8)) & 1)
            bitmap.setBlack(static_cast<int>(firstColumn + i * columnStep), y);
}

// The reading itself, between libpng's setjmp and its longjmp on an error:
// what has a destructor lives in the caller, and is reached through
// references that do not change after setjmp. Returns false on an error.
bool readRows(png_structp png, png_infop info, int maxWidth, int maxHeight, Bitmap &bitmap,
              std::vector<png_byte> &row, std::vector<png_byte> &bits, Progress &progress) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &progress.width, &progress.height, &depth, &colourType, &interlace,
                 nullptr, nullptr);
    progress.headerRead = true;
    if (progress.width > static_cast<png_uint_32>(maxWidth) ||
        progress.height > static_cast<png_uint_32>(maxHeight)) {
        progress.beyondLimits = true;
        return true;
    }
    // The stored sample values, scaled to 8 or 16 bits as they are: no
    // gamma conversion (libpng converts only when asked to), a palette
    // looked up, and tRNS turned into an alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // An interlaced picture is read pass by pass, each pass's pixels put
    // straight into the bitmap: no whole decoded picture is kept.
    progress.passes = interlace == PNG_INTERLACE_ADAM7 ? PNG_INTERLACE_ADAM7_PASSES : 1;
    png_read_update_info(png, info);
    const SampleLayout layout{static_cast<int>(png_get_channels(png, info)),
                              png_get_bit_depth(png, info) == 16};
    row.resize(png_get_rowbytes(png, info));
    const int height = static_cast<int>(progress.height);
    bitmap = Bitmap(static_cast<int>(progress.width), 0);
    for (int pass = 0; pass < progress.passes; ++pass) {
        progress.pass = pass;
        progress.rowsRead = 0;
        const bool interlaced = progress.passes > 1;
        const png_uint_32 rows =
            interlaced ? PNG_PASS_ROWS(progress.height, pass) : progress.height;
        const png_uint_32 cols = interlaced ? PNG_PASS_COLS(progress.width, pass) : progress.width;
        if (rows == 0 || cols == 0)
            continue;
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(png, row.data(), nullptr);
            const int y = static_cast<int>(interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r);
            bitmap.growTo(y + 1, height);
            putRow(row.data(), cols, layout, bitmap, y,
                   interlaced ? PNG_COL_FROM_PASS_COL(0, pass) : 0,
                   interlaced ? PNG_PASS_COL_OFFSET(pass) : 1, bits);
            progress.rowsRead = r + 1;
        }
    }
    bitmap.growTo(height, height);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<Bitmap> readPngBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    TemplateText &error) {
    Source source;
    source.bytes = bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = {QUIVENTA_NOOP("FileMessage", "not enough memory for libpng")};
        return std::nullopt;
    }
    png_set_read_fn(png, &source, readBytes);
#ifdef PNG_IGNORE_ADLER32
    // Each chunk's CRC already guards the compressed bytes: zlib's second
    // sum over all the decoded bytes would only cost time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    Bitmap bitmap;
    std::vector<png_byte> row, bits;
    Progress progress;
    bool read = false;
    try {
        read = readRows(png, info, maxWidth, maxHeight, bitmap, row, bits, progress);
    } catch (const std::bad_alloc &) {
        std::strcpy(source.message, QUIVENTA_NOOP("FileMessage", "not enough memory"));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        // The picture's size and how far the reading came, where the header
        // was read; libpng's words (or this reader's own) after a colon.
        error = source.message[0]
                    ? TemplateText{QUIVENTA_NOOP("FileMessage",
                                                 "libpng cannot read the PNG picture{0}: {1}"),
                                   {},
                                   {{1, TemplateText{source.message}}}}
                    : TemplateText{
                          QUIVENTA_NOOP("FileMessage", "libpng cannot read the PNG picture{0}")};
        if (progress.headerRead && progress.width > 0 && progress.height > 0) {
            const std::string width = std::to_string(progress.width);
            const std::string height = std::to_string(progress.height);
            const std::string rows = std::to_string(progress.rowsRead);
            error.textArgs.push_back(
                {0,
                 progress.passes > 1
                     ? TemplateText{QUIVENTA_NOOP("FileMessage",
                                                  " of {0} x {1} pixels (after {2} rows of "
                                                  "pass {3} of 7)"),
                                    {width, height, rows, std::to_string(progress.pass + 1)}}
                     : TemplateText{QUIVENTA_NOOP("FileMessage",
                                                  " of {0} x {1} pixels (after {2} of its rows)"),
                                    {width, height, rows}}});
        }
        return std::nullopt;
    }
    if (progress.width == 0 || progress.height == 0) {
        error = {QUIVENTA_NOOP("FileMessage", "the PNG picture has no pixels")};
        return std::nullopt;
    }
    if (progress.beyondLimits) {
        error = {QUIVENTA_NOOP("FileMessage", "the PNG picture of {0} x {1} pixels is beyond the "
                                              "reach of the printing product's pen (at most {2} x "
                                              "{3})"),
                 {std::to_string(progress.width), std::to_string(progress.height),
                  std::to_string(maxWidth), std::to_string(maxHeight)}};
        return std::nullopt;
    }
    return bitmap;
}

} // namespace quiventa
