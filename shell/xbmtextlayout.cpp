#include "xbmtextlayout.h"

#include "core/text/utf8rules.h"

#include <QTextOption>

#include <algorithm>
#include <cstring>
#include <string_view>

using quiventa::utf8::isContinuation;

int XbmTextLayout::Laid::indexOf(std::size_t pos) const {
    const std::size_t offset = std::clamp(pos, piece.start, piece.end) - piece.start;
    if (byteAt.empty())
        return static_cast<int>(offset);
    return static_cast<int>(std::lower_bound(byteAt.begin(), byteAt.end(), offset) -
                            byteAt.begin());
}

std::size_t XbmTextLayout::Laid::posOf(int index) const {
    const std::size_t length = piece.end - piece.start;
    if (index <= 0)
        return piece.start;
    const auto i = static_cast<std::size_t>(index);
    if (byteAt.empty())
        return piece.start + std::min(i, length);
    return piece.start + byteAt[std::min(i, byteAt.size() - 1)];
}

void XbmTextLayout::setText(const std::string *text) {
    text_ = text;
    invalidate();
}

void XbmTextLayout::setFont(const QFont &font) {
    font_ = font;
    invalidate();
}

void XbmTextLayout::setWidth(qreal width) {
    if (width == width_)
        return;
    width_ = width;
    invalidate();
}

void XbmTextLayout::invalidate() { cache_.clear(); }

void XbmTextLayout::trim() {
    if (cache_.size() > kCachedPieces)
        cache_.clear();
}

void XbmTextLayout::setPreedit(std::size_t pos, const QString &text) {
    if (text == preedit_ && (text.isEmpty() || pos == preeditPos_))
        return;
    preeditPos_ = pos;
    preedit_ = text;
    invalidate();
}

// Moves forward to a character boundary: past UTF-8 continuation bytes and
// out of the middle of a CR LF.
std::size_t XbmTextLayout::adjust(std::size_t pos) const {
    const std::string &t = *text_;
    const std::size_t n = t.size();
    while (pos < n && isContinuation(t[pos]))
        ++pos;
    if (pos < n && pos > 0 && t[pos] == '\n' && t[pos - 1] == '\r')
        ++pos;
    return std::min(pos, n);
}

XbmTextLayout::Piece XbmTextLayout::pieceAt(std::size_t pos) const {
    const std::string &t = *text_;
    const std::size_t n = t.size();
    pos = std::min(pos, n);
    const std::size_t grid = pos / kPieceBytes * kPieceBytes;
    std::size_t start = std::min(adjust(grid), pos);
    // (At most one piece's length is searched, here and for the end.)
    const std::size_t lineBreak = std::string_view(t).substr(grid, pos - grid).rfind('\n');
    if (lineBreak != std::string_view::npos)
        start = std::max(start, grid + lineBreak + 1);
    // At the end of a line that was cut, the caret belongs to the last
    // piece of the line, not to an empty one after it.
    if (start == pos && pos > 0 && (pos == n || t[pos] == '\r') && t[pos - 1] != '\n') {
        std::size_t before = pos - 1;
        while (before > 0 && isContinuation(t[before]))
            --before;
        return pieceAt(before);
    }
    const std::size_t limit = grid + kPieceBytes >= n ? n : adjust(grid + kPieceBytes);
    Piece piece;
    piece.start = start;
    if (const void *cr = std::memchr(t.data() + start, '\r', limit - start)) {
        piece.end = static_cast<std::size_t>(static_cast<const char *>(cr) - t.data());
        piece.endsLine = true;
    } else {
        piece.end = limit;
        piece.endsLine = limit == n || t[limit] == '\r';
    }
    return piece;
}

std::optional<XbmTextLayout::Piece> XbmTextLayout::next(const Piece &piece) const {
    const std::size_t n = text_->size();
    if (piece.end >= n)
        return std::nullopt;
    return pieceAt(piece.endsLine ? piece.end + 2 : piece.end);
}

std::optional<XbmTextLayout::Piece> XbmTextLayout::previous(const Piece &piece) const {
    const std::string &t = *text_;
    if (piece.start == 0)
        return std::nullopt;
    if (t[piece.start - 1] == '\n')
        return pieceAt(piece.start - 2);
    std::size_t before = piece.start - 1;
    while (before > 0 && isContinuation(t[before]))
        --before;
    return pieceAt(before);
}

const XbmTextLayout::Laid &XbmTextLayout::laid(const Piece &piece) {
    auto &slot = cache_[piece.start];
    if (slot && slot->piece == piece)
        return *slot;
    slot = std::make_unique<Laid>();
    Laid &laid = *slot;
    laid.piece = piece;
    const char *const bytes = text_->data() + piece.start;
    const std::size_t length = piece.end - piece.start;
    const QString text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    if (static_cast<std::size_t>(text.size()) != length) {
        laid.byteAt.reserve(static_cast<std::size_t>(text.size()) + 1);
        for (std::size_t i = 0; i < length; ++i) {
            if (isContinuation(bytes[i]))
                continue;
            laid.byteAt.push_back(static_cast<std::uint32_t>(i));
            if (static_cast<unsigned char>(bytes[i]) >= 0xF0) // two UTF-16 units
                laid.byteAt.push_back(static_cast<std::uint32_t>(i));
        }
        laid.byteAt.push_back(static_cast<std::uint32_t>(length));
    }
    QTextLayout &layout = laid.layout;
    layout.setText(text);
    layout.setFont(font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (!preedit_.isEmpty() && pieceAt(preeditPos_) == piece) {
        const int at = laid.indexOf(preeditPos_);
        layout.setPreeditArea(at, preedit_);
        QTextLayout::FormatRange underline;
        underline.start = at;
        underline.length = static_cast<int>(preedit_.size());
        underline.format.setFontUnderline(true);
        layout.setFormats({underline});
    }
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width_);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    laidOutBytes_ += length;
    return laid;
}

XbmTextLayout::Row XbmTextLayout::rowOf(std::size_t pos) {
    const Piece piece = pieceAt(pos);
    const Laid &l = laid(piece);
    int index = l.indexOf(pos);
    if (!preedit_.isEmpty() && pieceAt(preeditPos_) == piece && pos >= preeditPos_)
        index += static_cast<int>(preedit_.size());
    const QTextLine line = l.layout.lineForTextPosition(index);
    return {piece, line.isValid() ? line.lineNumber() : std::max(0, l.layout.lineCount() - 1)};
}

std::optional<XbmTextLayout::Row> XbmTextLayout::next(const Row &row) {
    if (row.line + 1 < laid(row.piece).layout.lineCount())
        return Row{row.piece, row.line + 1};
    if (const auto piece = next(row.piece))
        return Row{*piece, 0};
    return std::nullopt;
}

std::optional<XbmTextLayout::Row> XbmTextLayout::previous(const Row &row) {
    if (row.line > 0)
        return Row{row.piece, row.line - 1};
    if (const auto piece = previous(row.piece))
        return Row{*piece, std::max(0, laid(*piece).layout.lineCount() - 1)};
    return std::nullopt;
}

qreal XbmTextLayout::height(const Row &row) {
    const QTextLine line = laid(row.piece).layout.lineAt(row.line);
    return line.isValid() ? line.height() : 1;
}

std::size_t XbmTextLayout::rowStart(const Row &row) {
    const Laid &l = laid(row.piece);
    const QTextLine line = l.layout.lineAt(row.line);
    return line.isValid() ? l.posOf(line.textStart()) : row.piece.start;
}
