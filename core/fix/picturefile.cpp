/*
 * Turns a file's bytes into fixed XBM text by one of two routes: XBM text goes through
 * fixXbmBytes, a PNG or PNM is decoded to a bitmap. fixFile picks the route and returns a FileFix,
 * which writeFixedText hands to a sink or fixFileBytes turns into one FixedText. Both look at the
 * picture first and use the fixed text only when there is none.
 */
#include "picturefile.h"

#include "core/check/xbmtextwriter.h"
#include "core/netpbm/pnmbitmap.h"
#include "core/png/pngbitmap.h"

namespace quiventa {

std::optional<Bitmap> readPictureFile(std::string_view bytes, std::string &error) {
    TemplateText why;
    std::optional<Bitmap> bitmap = readPictureFile(bytes, why);
    // Set only on failure, so the caller's string is left as it was after a successful read.
    if (!bitmap)
        error = why.english();
    return bitmap;
}

std::optional<Bitmap> readPictureFile(std::string_view bytes, TemplateText &error) {
    switch (inputKindOf(bytes)) {
    case InputKind::Png:
        return readPngBitmap(bytes, kFixMaxWidth, kFixMaxHeight, error);
    case InputKind::Pnm:
        return readPnmBitmap(bytes, kFixMaxWidth, kFixMaxHeight, error);
    case InputKind::Xbm:
        break;
    }
    error = {QUIVENTA_NOOP("FileMessage", "it is neither a PNG nor a PBM, PGM or PPM picture")};
    return std::nullopt;
}

FileFix fixFile(std::string_view bytes, std::string_view stem) {
    FileFix fix;
    if (inputKindOf(bytes) == InputKind::Xbm) {
        fix.fixed = fixXbmBytes(bytes, stem);
        return fix;
    }
    TemplateText error;
    fix.picture = readPictureFile(bytes, error);
    if (fix.picture) {
        fix.name = identifierFrom(stem);
        return fix;
    }
    // "P1" to "P6" may start an XBM text too: a text that is no picture is
    // fixed as XBM when the standard reader reads it.
    if (inputKindOf(bytes) == InputKind::Pnm) {
        // The picture reader's error stays in hand meanwhile: when this attempt fails too, that
        // error is the one reported.
        FixedText asXbm = fixXbmBytes(bytes, stem);
        if (asXbm.ok()) {
            fix.fixed = std::move(asXbm);
            return fix;
        }
    }
    fix.fixed.error = error.english();
    fix.fixed.errorText = std::move(error);
    return fix;
}

bool writeFixedText(const FileFix &fix, const std::function<bool(std::string_view)> &put) {
    if (fix.picture)
        return writeXbmText(*fix.picture, fix.name, LineEnd::Lf, put);
    return put(fix.fixed.text);
}

FixedText fixFileBytes(std::string_view bytes, std::string_view stem) {
    FileFix fix = fixFile(bytes, stem);
    if (fix.picture)
        return xbmTextForBitmap(*fix.picture, stem);
    // A member of a local is not moved implicitly on return, so without std::move the whole text
    // would be copied.
    return std::move(fix.fixed);
}

} // namespace quiventa
