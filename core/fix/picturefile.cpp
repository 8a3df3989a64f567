#include "picturefile.h"

#include "core/netpbm/pnmbitmap.h"
#include "core/png/pngbitmap.h"

namespace quiventa {

InputKind inputKindOf(std::string_view bytes) {
    if (looksLikePng(bytes))
        return InputKind::Png;
    if (looksLikePnm(bytes))
        return InputKind::Pnm;
    return InputKind::Xbm;
}

std::optional<Bitmap> readPictureFile(std::string_view bytes, std::string &error) {
    switch (inputKindOf(bytes)) {
    case InputKind::Png:
        return readPngBitmap(bytes, kFixMaxWidth, kFixMaxHeight, error);
    case InputKind::Pnm:
        return readPnmBitmap(bytes, kFixMaxWidth, kFixMaxHeight, error);
    case InputKind::Xbm:
        break;
    }
    error = "it is neither a PNG nor a PBM, PGM or PPM picture";
    return std::nullopt;
}

FixedText fixFileBytes(std::string_view bytes, std::string_view stem) {
    if (inputKindOf(bytes) == InputKind::Xbm)
        return fixXbmBytes(bytes, stem);
    std::string error;
    const std::optional<Bitmap> bitmap = readPictureFile(bytes, error);
    if (!bitmap) {
        // "P1" to "P6" may start an XBM text too: a text that is no
        // picture is fixed as XBM when the standard reader reads it.
        if (inputKindOf(bytes) == InputKind::Pnm) {
            FixedText asXbm = fixXbmBytes(bytes, stem);
            if (asXbm.ok())
                return asXbm;
        }
        FixedText fixed;
        fixed.error = error;
        return fixed;
    }
    return xbmTextForBitmap(*bitmap, stem);
}

} // namespace quiventa
