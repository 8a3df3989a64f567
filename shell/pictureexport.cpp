/*
 * Paints the decoded image afresh for each request, then either copies the pixels into a QImage or
 * hands the picture to the PNG and PBM writer. Both ways treat an empty picture as nothing to
 * export. Saving settles the format from the name first, so a wrong extension is refused before
 * any painting, and each failure it returns is put into words for the user.
 */
#include "pictureexport.h"

#include "core/picture/renderpicture.h"
#include "core/png/picturewriter.h"
#include "shell/fileerrortext.h"
#include "shell/nativefilename.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>

namespace pictureexport {

namespace {

// QRgb is 0xAARRGGBB: the two painted colours are opaque, and the unpainted one has alpha 0.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kUnpainted = 0x00000000u;

// The translation context of this file's texts, as lupdate reads it.
struct PictureExport {
    Q_DECLARE_TR_FUNCTIONS(PictureExport)
};

QRgb colourOf(quiventa::Pixel pixel) {
    switch (pixel) {
    case quiventa::Pixel::Black:
        return kBlack;
    case quiventa::Pixel::White:
        return kWhite;
    case quiventa::Pixel::Unpainted:
        break;
    }
    return kUnpainted;
}

// Why the file was not written, in the user's language where the writer
// refused it, in the system's words otherwise.
QString reasonOf(const quiventa::WriteError &failure) {
    switch (failure.kind) {
    case quiventa::WriteError::Kind::SameAsInput:
        return PictureExport::tr("it is the file being read");
    case quiventa::WriteError::Kind::NotRegular:
        return PictureExport::tr("it is a folder or a device, not a file");
    case quiventa::WriteError::Kind::ReadOnly:
        return PictureExport::tr("it is read-only");
    case quiventa::WriteError::Kind::Failed:
        break;
    }
    // Only Kind::Failed comes this far; the kinds above have their own sentences.
    return fileerrortext::systemWords(failure.reason);
}

} // namespace

QImage toImage(const quiventa::XbmDigits &image) {
    const quiventa::Picture picture = quiventa::paintPicture(image);
    if (picture.empty())
        return {};
    QImage result(picture.width(), picture.height(), QImage::Format_ARGB32);
    if (result.isNull())
        return {}; // more than Qt allocates for one image
    for (int y = 0; y < picture.height(); ++y) {
        // The cast fits Format_ARGB32, which keeps each pixel as one 32-bit QRgb.
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (picture.paintedAsPrefixes()) {
            // The usual picture: each row painted from column 0 up to its end.
            const std::uint8_t *black = picture.blackRow(y);
            const int end = picture.paintedEnd(y);
            // Eight pixels share a byte, the leftmost in its highest bit: x = 10 reads byte 1
            // shifted right by 5. A set bit is black.
            for (int x = 0; x < end; ++x)
                out[x] = (black[x / 8] >> (7 - x % 8)) & 1 ? kBlack : kWhite;
            // QImage leaves new pixels uninitialised, so the rest of the row must be filled as
            // well; nothing is filled when end equals the width.
            std::fill(out + end, out + picture.width(), kUnpainted);
        } else {
            for (int x = 0; x < picture.width(); ++x)
                out[x] = colourOf(picture.at(x, y));
        }
    }
    return result;
}

bool save(const quiventa::XbmDigits &image, const QString &path, QString &error,
          const quiventa::WorkProgress &progress) {
    const std::string name = nativefilename::toNativeString(path);
    const std::optional<quiventa::PictureFormat> format = quiventa::pictureFormatForPath(name);
    if (!format) {
        error = PictureExport::tr("the name must end in .png or .pbm");
        return false;
    }
    // Both checkpoints come before savePicture, so a save stopped at either one has not touched
    // the file.
    progress.checkpoint(0, 2);
    const quiventa::Picture picture = quiventa::paintPicture(image);
    progress.checkpoint(1, 2);
    if (picture.empty()) {
        error = PictureExport::tr("nothing is painted");
        return false;
    }
    // A returned value is the failure; an empty result means the file was written.
    if (const auto failure = quiventa::savePicture(picture, name, *format)) {
        error = reasonOf(*failure);
        return false;
    }
    return true;
}

} // namespace pictureexport
