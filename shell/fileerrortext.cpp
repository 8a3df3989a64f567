#include "fileerrortext.h"

#include "core/text/textlimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace fileerrortext {

namespace {

// The translation context of this file's texts, as lupdate reads it.
struct FileError {
    Q_DECLARE_TR_FUNCTIONS(FileError)
};

QString reason(const quiventa::FileError &error) {
    using Kind = quiventa::FileError::Kind;
    switch (error.kind) {
    case Kind::Missing:
        return FileError::tr("there is no such file");
    case Kind::NoPermission:
        return FileError::tr("you are not allowed to read it");
    case Kind::Folder:
        return FileError::tr("it is a folder, not a file");
    case Kind::NotRegularFile:
        return FileError::tr("it is not a regular file (a device, a FIFO or a socket)");
    case Kind::TooLarge:
        return FileError::tr("it is larger than %1, the most text the text box takes")
            .arg(QLocale().formattedDataSize(static_cast<qint64>(quiventa::kMaxTextBytes), 0,
                                             QLocale::DataSizeIecFormat));
    case Kind::Changed:
        return FileError::tr("it changed while it was read; open it again once it is written");
    case Kind::ReadFailed:
        break;
    }
    // The system's own description of the error.
    return QString::fromLocal8Bit(error.reason.c_str());
}

} // namespace

QString message(const quiventa::FileError &error, const QString &path) {
    return FileError::tr("Cannot open \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason(error));
}

} // namespace fileerrortext
