#include "textfix.h"

#include "core/fix/picturefile.h"
#include "core/text/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace textfix {

Outcome fixText(const std::string &text, const std::string &fallbackName) {
    const quiventa::FixedText fixed = quiventa::fixXbmBytes(text, fallbackName);
    if (!fixed.ok())
        return {{}, QString::fromStdString(fixed.error)};
    return {fixed.text, {}};
}

std::optional<Outcome> pictureFileText(const QString &path) {
    const std::string name = QFile::encodeName(path).toStdString();
    // The first bytes tell a picture. Only a regular file is looked at,
    // opened without waiting (a FIFO or a device would block or never
    // end); the text read gives the message for any other.
    {
        const quiventa::OpenedFile probe = quiventa::openRegularFile(name);
        if (probe.error)
            return std::nullopt;
        char head[8];
        const ssize_t got = ::read(probe.descriptor, head, sizeof head);
        if (got <= 0 || quiventa::inputKindOf(std::string_view(head, std::size_t(got))) ==
                            quiventa::InputKind::Xbm)
            return std::nullopt;
    }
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
        *bitmap, QFile::encodeName(QFileInfo(path).completeBaseName()).toStdString());
    if (!fixed.ok())
        return Outcome{{}, QString::fromStdString(fixed.error)};
    return Outcome{fixed.text, {}};
}

} // namespace textfix
