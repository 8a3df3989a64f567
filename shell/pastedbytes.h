// The text that a paste takes from the clipboard, as the UTF-8 bytes its
// owner offers, so that a large paste reaches the box without passing
// through a QString (two bytes a character, then converted back).
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

class QMimeData;

namespace pastedbytes {

// The UTF-8 bytes of the text in `data`, read the way QMimeData::text()
// reads them first: "text/plain;charset=utf-8", which Qt's and GTK's
// programs offer. Nothing where the text is only to be had from text()
// (X11's UTF8_STRING alone, as xclip offers it; another encoding; an
// in-process QMimeData).
std::optional<QByteArray> utf8Text(const QMimeData &data);

// Whether `data` has text to paste, without fetching it: hasText(), or
// text/plain;charset=utf-8 alone, which hasText() does not count.
bool offersText(const QMimeData &data);

// The box's own form of those bytes (textAsPasted), as a string the box's
// storage takes over without a copy.
std::string storedText(const QByteArray &bytes);

} // namespace pastedbytes
