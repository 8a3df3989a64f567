#include "pastedbytes.h"

#include "core/text/pastedtext.h"
#include "core/text/textstorage.h"

#include <QMimeData>

namespace pastedbytes {

namespace {
QString utf8Plain() { return QStringLiteral("text/plain;charset=utf-8"); }
} // namespace

std::optional<QByteArray> utf8Text(const QMimeData &data) {
    if (data.hasFormat(utf8Plain()))
        return data.data(utf8Plain());
    // Qt's X11 back end gives the UTF8_STRING target (all that xclip and
    // xsel offer) only as a QString: text() is the way to it.
    return std::nullopt;
}

bool offersText(const QMimeData &data) { return data.hasText() || data.hasFormat(utf8Plain()); }

std::string storedText(const QByteArray &bytes) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::string storage;
    const std::string_view text = quiventa::textAsPastedView(view, storage);
    if (text.data() != view.data())
        return storage;
    // With the room the box's storage takes it over with, in place.
    std::string copy;
    copy.reserve(quiventa::TextStorage::adoptedCapacity(text.size()));
    copy.assign(text);
    return copy;
}

} // namespace pastedbytes
