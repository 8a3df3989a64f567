// The message that names a file that cannot be opened and the reason, in
// the user's language.
#pragma once

#include "core/text/textfile.h"
#include "core/xbm/xbmfiletype.h"

#include <QString>

#include <string>

namespace fileerrortext {

// "Cannot open "PATH": REASON." with `path` as the user gave or chose it.
QString message(const quiventa::FileError &error, const QString &path);

// "Cannot open "PATH": it is a GIF image, not an XBM image." and the like,
// for a file whose content (contentOf) is not XBM; nothing for XBM and for
// an empty file, which opens as an empty paste.
QString notXbmMessage(quiventa::FileContent content, const QString &path);

// The system's words for an error, which the core keeps in English, in
// the user's language as the C library's catalogue gives them (English
// where it has none).
QString systemWords(const std::string &english);

} // namespace fileerrortext
