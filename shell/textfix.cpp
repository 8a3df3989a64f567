#include "textfix.h"

#include "core/fix/picturefile.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "shell/nativefilename.h"

#include <QFileInfo>

#include <unistd.h>

namespace textfix {

Outcome fixText(const std::string &text, const std::string &fallbackName,
                const std::string *fileBytes) {
    const quiventa::FixedText fixed =
        quiventa::fixXbmBytes(fileBytes ? *fileBytes : text, fallbackName);
    if (!fixed.ok())
        return {{}, QString::fromStdString(fixed.error)};
    if (fileBytes && fixed.how == quiventa::FixedText::How::Kept)
        return {text, {}};
    return {fileBytes ? quiventa::textAsPasted(fixed.text) : fixed.text, {}};
}

bool mayBePictureFile(const QString &path) {
    // The first bytes tell a picture. Only a regular file is looked at,
    // opened without waiting (a FIFO or a device would block or never
    // end); the text read gives the message for any other.
    const quiventa::OpenedFile probe =
        quiventa::openRegularFile(nativefilename::toNativeString(path));
    if (probe.error)
        return false;
    char head[8];
    const ssize_t got = ::read(probe.descriptor, head, sizeof head);
    return got > 0 && quiventa::inputKindOf(std::string_view(head, std::size_t(got))) !=
                          quiventa::InputKind::Xbm;
}

std::optional<Outcome> pictureFileText(const QString &path) {
    if (!mayBePictureFile(path))
        return std::nullopt;
    const std::string name = nativefilename::toNativeString(path);
    const quiventa::FileRead read = quiventa::readFileBytes(name);
    if (read.error)
        return std::nullopt;
    const std::string_view bytes = read.bytes.view();
    std::string error;
    const std::optional<quiventa::Bitmap> bitmap = quiventa::readPictureFile(bytes, error);
    if (!bitmap) {
        // "P1" to "P6" may start a text too.
        if (quiventa::inputKindOf(bytes) == quiventa::InputKind::Pnm)
            return std::nullopt;
        return Outcome{{}, QString::fromStdString(error)};
    }
    const quiventa::FixedText fixed = quiventa::xbmTextForBitmap(
        *bitmap, nativefilename::toNativeString(QFileInfo(path).completeBaseName()));
    if (!fixed.ok())
        return Outcome{{}, QString::fromStdString(fixed.error)};
    return Outcome{fixed.text, {}};
}

} // namespace textfix
