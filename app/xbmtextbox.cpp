/*
 * Gives a plain text box's content as one UTF-8 string with CR LF line ends, and takes pastes as
 * plain text. textWithCrLf() walks the document's blocks and has appendUtf8 add each one to the
 * same string.
 */
#include "xbmtextbox.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Appends UTF-16 text as UTF-8; line separators inside a block (shown as
// line breaks) read as CR LF like block ends.
void appendUtf8(std::string &out, const QString &text) {
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c == 0x2028) {
            out += "\r\n";
            continue;
        }
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the second unit is consumed
        // here. The p < end test keeps a high surrogate at the text's end from reading past it.
        if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        // The low six bits end every sequence longer than one byte: U+20AC is E2 82 from above,
        // then AC.
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

XbmTextBox::XbmTextBox(QWidget *parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::string XbmTextBox::textWithCrLf() const {
    const QTextDocument *doc = document();
    std::string text;
    // Every character and block end as one or two bytes is the usual case.
    text.reserve(static_cast<std::size_t>(doc->characterCount()) + doc->blockCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Separators go between blocks only, so an empty document gives an empty string.
        if (block != doc->begin())
            text += "\r\n";
        appendUtf8(text, block.text());
    }
    return text;
}

void XbmTextBox::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text());
    // textCursor() returned a copy, so the box's caret follows the inserted text only once it is
    // set back.
    setTextCursor(cursor);
    ensureCursorVisible();
}
