// The message that names a file that cannot be opened and the reason, in
// the user's language.
#pragma once

#include "core/text/textfile.h"

#include <QString>

namespace fileerrortext {

// "Cannot open "PATH": REASON." with `path` as the user gave or chose it.
QString message(const quiventa::FileError &error, const QString &path);

} // namespace fileerrortext
