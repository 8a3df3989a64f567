#include "fileerrortext.h"

#include "core/text/textlimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace fileerrortext {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("FileError", text); }

QString reason(const quiventa::FileError &error) {
    using Kind = quiventa::FileError::Kind;
    switch (error.kind) {
    case Kind::Missing:
        return tr("there is no such file");
    case Kind::NoPermission:
        return tr("you are not allowed to read it");
    case Kind::Folder:
        return tr("it is a folder, not a file");
    case Kind::NotRegularFile:
        return tr("it is not a regular file (a device, a FIFO or a socket)");
    case Kind::TooLarge:
        return tr("it is larger than %1, the most text the text box takes")
            .arg(QLocale().formattedDataSize(static_cast<qint64>(quiventa::kMaxTextBytes), 0,
                                             QLocale::DataSizeIecFormat));
    case Kind::ReadFailed:
        break;
    }
    // The system's own description of the error.
    return QString::fromLocal8Bit(error.reason.c_str());
}

} // namespace

QString message(const quiventa::FileError &error, const QString &path) {
    return tr("Cannot open \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason(error));
}

} // namespace fileerrortext
