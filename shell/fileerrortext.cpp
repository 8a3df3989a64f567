/*
 * Turns a failed or unsuitable file open into one translated sentence holding the path and a
 * reason. Read errors go through message(), which takes the reason from a fixed text per error
 * kind or, for a plain read failure, from the C library's own catalogue. Files that were read but
 * are not XBM go through notXbmMessage(), where an empty result means there is nothing to report.
 * The functions share no state, and their language follows the installed translators and the
 * process locale.
 */
#include "fileerrortext.h"

#include "core/text/textlimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <libintl.h>

namespace fileerrortext {

namespace {

// The translation context of this file's texts, as lupdate reads it.
struct FileError {
    // The name given here is the context the translations are stored under, so renaming it loses
    // them until the catalogues are updated.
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
    // The limit is shown in binary units without decimals.
    case Kind::TooLarge:
        return FileError::tr("it is larger than %1, the most text the text box takes")
            .arg(QLocale().formattedDataSize(static_cast<qint64>(quiventa::kMaxTextBytes), 0,
                                             QLocale::DataSizeIecFormat));
    case Kind::Changed:
        return FileError::tr("it changed while it was read; open it again once it is written");
    // Leaves the switch for the system's words, as no fixed text fits.
    case Kind::ReadFailed:
        break;
    }
    // The system's own description of the error.
    return systemWords(error.reason);
}

} // namespace

QString systemWords(const std::string &english) {
    // gettext answers an empty string with the catalogue's header, which must not reach the user.
    if (english.empty())
        return {};
    // dgettext returns its argument when it finds no translation, and otherwise text in the
    // locale's encoding.
    return QString::fromLocal8Bit(::dgettext("libc", english.c_str()));
}

QString message(const quiventa::FileError &error, const QString &path) {
    // Both places are filled in one call, so a path such as "a%2.xbm" keeps its "%2"; chained
    // calls would put the reason there.
    return FileError::tr("Cannot open \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason(error));
}

} // namespace fileerrortext

namespace fileerrortext {

QString notXbmMessage(quiventa::FileContent content, const QString &path) {
    using C = quiventa::FileContent;
    QString what;
    // A new content kind needs its own case, or the sentence ends without a reason.
    switch (content) {
    case C::Xbm:
    case C::Empty: // an empty paste, which "Draw Image" names
        return {};
    case C::Png:
        what = FileError::tr("it is a PNG image that cannot be read");
        break;
    case C::Pnm:
        what = FileError::tr("it is a PBM, PGM or PPM image that cannot be read");
        break;
    case C::Xpm:
        what = FileError::tr("it is an XPM image, not an XBM image");
        break;
    case C::Gif:
        what = FileError::tr("it is a GIF image, not an XBM image");
        break;
    case C::Jpeg:
        what = FileError::tr("it is a JPEG image, not an XBM image");
        break;
    case C::Pdf:
        what = FileError::tr("it is a PDF document, not an XBM image");
        break;
    case C::Zip:
        what = FileError::tr("it is a ZIP archive, not an XBM image");
        break;
    case C::Gzip:
        what = FileError::tr("it is a gzip-compressed file, not an XBM image");
        break;
    case C::Elf:
        what = FileError::tr("it is a program or library, not an XBM image");
        break;
    case C::Binary:
        what = FileError::tr("it holds binary data, not the text of an XBM image");
        break;
    case C::Text:
        what = FileError::tr("it is a text, but not an XBM image: no line "
                             "\"#define NAME_width N\" begins it");
        break;
    }
    return FileError::tr("Cannot open \"%1\": %2.").arg(QDir::toNativeSeparators(path), what);
}

} // namespace fileerrortext
