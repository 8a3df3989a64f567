/*
 * Converts file names between the system's bytes and QString, through Qt's own conversion on
 * Windows and through the core's UTF-16 functions elsewhere. toNativeString() goes by way of
 * toNative(), so both give the same bytes.
 */
#include "nativefilename.h"

#include "core/files/filename.h"

#include <QFile>

namespace nativefilename {

#if defined(Q_OS_WIN)
// Windows names are UTF-16 already.
QString fromNative(const QByteArray &bytes) { return QFile::decodeName(bytes); }
QByteArray toNative(const QString &name) { return QFile::encodeName(name); }
#else
QString fromNative(const QByteArray &bytes) {
    const std::u16string name = quiventa::fileNameToUtf16(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The QString copies the units, so it outlives `name`; char16_t and QChar are both 16 bits
    // wide.
    return QString(reinterpret_cast<const QChar *>(name.data()),
                   static_cast<qsizetype>(name.size()));
}

QByteArray toNative(const QString &name) {
    const std::string bytes = quiventa::fileNameFromUtf16(std::u16string_view(
        reinterpret_cast<const char16_t *>(name.utf16()), static_cast<std::size_t>(name.size())));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
#endif

std::string toNativeString(const QString &name) { return toNative(name).toStdString(); }

} // namespace nativefilename
