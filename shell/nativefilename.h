// File names between the system's bytes and Qt's QString without losing a
// byte: Qt's own conversion (QFile::decodeName) turns bytes that are not
// UTF-8 into U+FFFD, after which the file cannot be opened by that name.
// Every name from the command line, a drop or the dialog is decoded here,
// and encoded here again where the core opens or writes the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace nativefilename {

// Well-formed UTF-8 as its characters, each other byte as a character of
// its own (a lone surrogate) that toNative() gives back as that byte.
QString fromNative(const QByteArray &bytes);
QByteArray toNative(const QString &name);
std::string toNativeString(const QString &name);

} // namespace nativefilename
