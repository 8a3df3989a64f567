#include "renderpicture.h"

#include "core/picture/picturebuilder.h"
#include "core/picture/picturesurface.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/bytedecoder.h"
#include "core/xbm/xbmscanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace quiventa {

Picture paintPicture(const XbmDigits &image) {
    const std::int64_t rowPixels = 8 * ((static_cast<std::int64_t>(image.width) + 7) / 8);
    PictureSurface surface(static_cast<int>(std::min<std::int64_t>(rowPixels, kPenLimit + 1)));
    std::int16_t penX = 0, penY = 0;
    drawDigits(image, surface, penX, penY);
    return surface.takePicture();
}

namespace {

struct FreeBytes {
    void operator()(std::uint8_t *p) const { std::free(p); }
};

// The most rows the pen reaches: rows 0 to kPenLimit.
constexpr std::size_t kMaxRows = static_cast<std::size_t>(kPenLimit) + 1;

} // namespace

namespace {

// decodeXbmBytes of the data, which is a part of `input`; with `pages`, a
// few megabytes at a time, cut after a comma (entries end at commas, so the
// pieces read alone give the same bytes), each piece's pages passed on.
std::size_t decodeData(std::string_view data, xbm::DataSource source, std::uint8_t *out,
                       std::size_t most, std::string_view input, const memory::ReadPages *pages) {
    if (!pages)
        return xbm::decodeXbmBytes(data, source, out, most);
    std::size_t n = 0;
    for (std::size_t at = 0; at < data.size() && n < most;) {
        std::size_t cut = data.size();
        if (data.size() - at > memory::kReadPagesStep) {
            const std::size_t comma = data.find(xbm::kEntryEnd, at + memory::kReadPagesStep);
            if (comma != std::string_view::npos)
                cut = comma + 1;
        }
        n += xbm::decodeXbmBytes(data.substr(at, cut - at), source, out + n, most - n);
        at = cut;
        memory::passedPages(pages, input,
                            static_cast<std::size_t>(data.data() - input.data()) + at);
    }
    return n;
}

// The picture of the data (the text from line 4 on, or the bytes whose
// text that is) for a width of 0 to kPenLimit - 7.
Picture renderData(std::int32_t width, std::string_view data, xbm::DataSource source,
                   std::string_view input = {}, const memory::ReadPages *pages = nullptr) {
    // A width of 0 makes every digit a row of its own: two rows a byte.
    const std::size_t rowBytes = width == 0 ? 0 : static_cast<std::size_t>(width + 7) / 8;
    const std::size_t paintable = width == 0 ? kMaxRows / 2 : kMaxRows * rowBytes;
    // An entry that gives a byte takes at least one character and a comma
    // (the last one none). The buffer is not touched beyond what is
    // decoded, so the bound costs no memory.
    const std::size_t most = std::min(paintable, data.size() / 2 + 1);
    PictureBuilder builder;
    if (width == 0) {
        std::unique_ptr<std::uint8_t[], FreeBytes> bytes(
            static_cast<std::uint8_t *>(std::malloc(most ? most : 1)));
        if (!bytes)
            throw std::bad_alloc();
        const std::size_t n = decodeData(data, source, bytes.get(), most, input, pages);
        // A column four pixels wide, a digit a row: the byte's top four
        // bits, then its bottom four, each in the top half of a row.
        builder.reserveRows(1, 2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const int y = static_cast<int>(2 * i);
            *builder.rowForWriting(y) = bytes[i] & 0xF0;
            *builder.rowForWriting(y + 1) = static_cast<std::uint8_t>(bytes[i] << 4);
            builder.setRowEnd(y, 4);
            builder.setRowEnd(y + 1, 4);
        }
        return builder.take();
    }
    // The bytes are decoded straight into the rows of the black plane.
    // The usual entry, " 0xHH,", is six characters a byte.
    builder.reserveRows(rowBytes, (most + rowBytes - 1) / rowBytes, data.size() / 6 + 4096);
    const std::size_t n = decodeData(data, source, builder.rowForWriting(0), most, input, pages);
    if (n == 0)
        return Picture();
    const std::size_t rows = (n + rowBytes - 1) / rowBytes;
    // The last row's bytes past the end of the data are not painted.
    std::memset(builder.rowForWriting(0) + n, 0, rows * rowBytes - n);
    const int rowPixels = static_cast<int>(8 * rowBytes);
    for (std::size_t y = 0; y + 1 < rows; ++y)
        builder.setRowEnd(static_cast<int>(y), rowPixels);
    builder.setRowEnd(static_cast<int>(rows - 1),
                      static_cast<int>(8 * (n - (rows - 1) * rowBytes)));
    return builder.take();
}

// Beyond this width no row ends within the pen's reach; the painter
// stops inside the first row, which the general path handles.
constexpr std::int32_t kWidestDirectRow = kPenLimit - 7;

} // namespace

Picture renderXbmText(std::string_view text, const memory::ReadPages *pages) {
    const xbm::Header header = xbm::readHeader(text);
    if (header.width > kWidestDirectRow)
        return paintPicture(parseXbmText(text));
    if (!header.hasData())
        return Picture();
    return renderData(header.width, text.substr(header.dataStart), xbm::DataSource::Text, text,
                      pages);
}

Picture renderXbmFile(std::string_view bytes) {
    // The header lines are made into text (they are short, as a rule), the
    // data is read from the bytes.
    const std::size_t dataStart = afterLineBreaks(bytes, xbm::kHeaderLines);
    if (dataStart == std::string_view::npos)
        return Picture();
    const std::int32_t width = xbm::readHeader(textAsPasted(bytes.substr(0, dataStart))).width;
    if (width > kWidestDirectRow)
        return paintPicture(parseXbmText(textAsPasted(bytes)));
    return renderData(width, bytes.substr(dataStart), xbm::DataSource::FileBytes);
}

} // namespace quiventa
