#include "xbmtextbox.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QtGui/private/qtextdocument_p.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Writes UTF-16 text as UTF-8 into a string, in pieces that may cut a
// surrogate pair. Block ends (U+2029) and line separators inside a block
// (U+2028), both shown as line breaks, become CR LF.
class Utf8Writer {
public:
    // Writes into `text` from its start, reusing its storage. `expected` is
    // the size when every code unit is one byte; beyond it there is room
    // for the worst case of one slice, so that such a text never grows the
    // string (which would double its storage).
    explicit Utf8Writer(std::string &text, std::size_t expected) : text_(text) {
        text_.resize(expected + kMostPerSlice);
    }

    void append(const char16_t *p, const char16_t *const end) {
        while (end - p > kSliceUnits) {
            appendSlice(p, p + kSliceUnits);
            p += kSliceUnits;
        }
        appendSlice(p, end);
    }

    void finish() {
        if (pendingHigh_) {
            text_.resize(std::max(text_.size(), used_ + 3));
            used_ = static_cast<std::size_t>(put(text_.data() + used_, 0xFFFD) - text_.data());
        }
        text_.resize(used_);
        // Storage kept from a much larger earlier text is given back.
        if (text_.capacity() > 2 * used_ + (1 << 16))
            text_.shrink_to_fit();
    }

private:
    // Code units converted at a time, and the most bytes that they (and a
    // surrogate waiting from the slice before) can become.
    static constexpr std::ptrdiff_t kSliceUnits = 4096;
    static constexpr std::size_t kMostPerSlice = 3 * kSliceUnits + 4;

    void appendSlice(const char16_t *p, const char16_t *const end) {
        if (p == end)
            return;
        if (text_.size() - used_ < kMostPerSlice)
            text_.resize(used_ + kMostPerSlice + text_.size() / 2);
        char *out = text_.data() + used_;
        if (pendingHigh_) {
            if (*p >= 0xDC00 && *p < 0xE000)
                out = put(out, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (*p++ - 0xDC00));
            else
                out = put(out, 0xFFFD);
            pendingHigh_ = 0;
        }
        while (p < end) {
            // Runs of ASCII, the usual paste, go sixteen characters at a time.
            while (end - p >= 16 && isAscii(p, 4)) {
                for (int i = 0; i < 16; ++i)
                    out[i] = static_cast<char>(p[i]);
                out += 16;
                p += 16;
            }
            while (end - p >= 4 && isAscii(p, 1)) {
                for (int i = 0; i < 4; ++i)
                    out[i] = static_cast<char>(p[i]);
                out += 4;
                p += 4;
            }
            if (p == end)
                break;
            const char32_t c = *p++;
            if (c < 0x80) {
                *out++ = static_cast<char>(c);
                continue;
            }
            if (c >= 0xD800 && c < 0xDC00) {
                if (p == end) {
                    pendingHigh_ = c; // its partner may start the next piece
                    break;
                }
                if (*p >= 0xDC00 && *p < 0xE000) {
                    out = put(out, 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00));
                    continue;
                }
            }
            out = put(out, c);
        }
        used_ = static_cast<std::size_t>(out - text_.data());
    }

    // Whether the `words` times four code units at p are all below 0x80,
    // tested a word of four at a time (the mask is the same in either byte
    // order).
    static bool isAscii(const char16_t *p, int words) {
        std::uint64_t any = 0;
        for (int i = 0; i < words; ++i) {
            std::uint64_t word;
            std::memcpy(&word, p + 4 * i, sizeof word);
            any |= word;
        }
        return (any & 0xFF80FF80FF80FF80u) == 0;
    }

    static char *put(char *out, char32_t c) {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c == 0x2028 || c == 0x2029) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD; // a lone surrogate
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    std::string &text_;
    std::size_t used_ = 0;
    char32_t pendingHigh_ = 0;
};

} // namespace

XbmTextBox::XbmTextBox(QWidget *parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::string XbmTextBox::textWithCrLf() const {
    std::string text;
    readTextWithCrLf(text);
    return text;
}

// The text is read where the document keeps it, fragment by fragment, the
// way QTextDocument::toRawText() reads it, with U+2029 at each block end.
// The public ways either copy the whole text first (toRawText(): a UTF-16
// copy twice the size of the result, on every click) or look every line up
// in the document's trees (block by block, or through a cursor's
// selection), which costs 70 ms for a paste of 175,000 lines.
void XbmTextBox::readTextWithCrLf(std::string &text) const {
    const QTextDocumentPrivate *doc = QTextDocumentPrivate::get(document());
    const QString buffer = doc->buffer();
    const auto *const chars = reinterpret_cast<const char16_t *>(buffer.constData());
    // Without the end of the last block, which belongs to no line.
    std::size_t left = static_cast<std::size_t>(doc->length()) - 1;
    // Every character as one byte and every block end as two is the usual
    // case; more room is made only for what is not ASCII.
    Utf8Writer writer(text, left + static_cast<std::size_t>(document()->blockCount()));
    for (auto it = doc->begin(); left > 0 && it != doc->end(); ++it) {
        const QTextFragmentData *fragment = *it;
        const std::size_t units = std::min<std::size_t>(fragment->size_array[0], left);
        const char16_t *const start = chars + fragment->stringPosition;
        writer.append(start, start + units);
        left -= units;
    }
    writer.finish();
}

void XbmTextBox::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
