#include "xbmtextlayout.h"

#include "core/text/utf16offsets.h"
#include "core/text/utf8rules.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <QString>

#include <algorithm>
#include <cstring>
#include <string_view>

using quiventa::utf8::isContinuation;

int XbmTextLayout::Laid::indexOf(std::size_t pos) const {
    // A position outside the piece counts as its nearer end.
    const std::size_t offset = std::clamp(pos, piece.start, piece.end) - piece.start;
    // An empty table means that bytes and UTF-16 units match one to one. Otherwise, for a two-byte
    // character and "=", byteAt is {0, 2, 3}, and byte 2 gives index 1.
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
    // Both halves of a surrogate pair hold the same byte, so an index between them gives the
    // character's first byte. An index past the end gives the piece's end.
    return piece.start + byteAt[std::min(i, byteAt.size() - 1)];
}

void XbmTextLayout::setText(std::string_view text) {
    text_ = text;
    lineStart_ = knownEnd_ = 0;
    ownOffsets_.reset(text.size());
    cuts_.clear();
    exact_.clear();
    chains_.clear();
    forgetRepeat();
    invalidate();
}

void XbmTextLayout::setText(std::string_view text, std::size_t editFrom) {
    text_ = text;
    if (lineStart_ > editFrom)
        lineStart_ = knownEnd_ = 0;
    knownEnd_ = std::min(knownEnd_, editFrom);
    if (!unitsBefore_)
        ownOffsets_.reset(text.size());
    // A cut depends on the text up to a little after its grid point only.
    const auto edited = [&](const auto &entry) { return entry.first + kGridBytes > editFrom; };
    std::erase_if(cuts_, edited);
    std::erase_if(exact_, edited);
    chains_.clear();
    if (repeat_.lineStart != std::string_view::npos) {
        Repeat &r = repeat_;
        if (editFrom <= r.lineStart + kSyncHeadBytes + kRepeatBytes) {
            forgetRepeat(); // the unit itself may have changed
        } else {
            // The repeat is checked again from the edit; the rows walked
            // from text that reaches it are walked again.
            r.checkedEnd = std::min(r.checkedEnd, editFrom);
            r.stopsAt = std::string_view::npos;
            const std::size_t before = editFrom - r.lineStart;
            const std::size_t kept = before > 3 * kRunUnits ? before / kRunUnits - 2 : 1;
            if (r.runRows.size() > kept)
                r.runRows.resize(kept);
        }
    }
    invalidate();
}

void XbmTextLayout::setFont(const QFont &font) {
    font_ = font;
    cuts_.clear();
    exact_.clear();
    chains_.clear();
    forgetRepeat();
    classes_.reset();
    invalidate();
}

void XbmTextLayout::setWidth(qreal width) {
    if (width == width_)
        return;
    width_ = width;
    cuts_.clear();
    exact_.clear();
    chains_.clear();
    forgetRepeat();
    invalidate();
}

void XbmTextLayout::invalidate() { cache_.clear(); }

void XbmTextLayout::trim() {
    if (cache_.size() > kCachedPieces)
        cache_.clear();
    // The cuts only here, between the box's uses of them: found again, a cut
    // may come out otherwise (at a row start where none was found before),
    // and the pieces of one walk must fit together.
    if (cuts_.size() > 4 * kCachedPieces)
        cuts_.clear();
    if (exact_.size() > 4 * kCachedPieces)
        exact_.clear();
}

void XbmTextLayout::setPreedit(std::size_t pos, const QString &text,
                               const QList<QTextLayout::FormatRange> &formats) {
    const bool sameFormats =
        formats.size() == preeditFormats_.size() &&
        std::equal(formats.begin(), formats.end(), preeditFormats_.begin(),
                   [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) {
                       return a.start == b.start && a.length == b.length && a.format == b.format;
                   });
    // With no preedit text its position has no effect, so a call that merely moves an empty one
    // keeps the cache.
    if (text == preedit_ && sameFormats && (text.isEmpty() || pos == preeditPos_))
        return;
    preeditPos_ = pos;
    preedit_ = text;
    preeditFormats_ = formats;
    // Both the piece that held the old preedit text and the one that takes the new must be laid
    // out again.
    invalidate();
}

// Moves forward to a character boundary: past UTF-8 continuation bytes and
// out of the middle of a CR LF.
std::size_t XbmTextLayout::adjust(std::size_t pos) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    while (pos < n && isContinuation(t[pos]))
        ++pos;
    // In "ab\r\n" position 3, the LF, becomes 4, the start of the next line.
    if (pos < n && pos > 0 && t[pos] == '\n' && t[pos - 1] == '\r')
        ++pos;
    return std::min(pos, n);
}

std::optional<std::size_t> XbmTextLayout::cutAt(std::size_t grid) const {
    const auto found = cuts_.find(grid);
    if (found != cuts_.end())
        return found->second;
    const std::optional<std::size_t> cut = findCut(grid);
    cuts_.emplace(grid, cut);
    return cut;
}

std::optional<std::size_t> XbmTextLayout::findCut(std::size_t grid) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    // No cut where a line ends or its line break lies.
    if (grid < kGridBytes || grid >= n || t[grid] == '\r' || t[grid] == '\n')
        return std::nullopt;
    if (const std::optional<std::optional<std::size_t>> exact = exactCut(grid))
        return *exact;
    const std::size_t low = grid - kGridBytes;
    const auto *lf = static_cast<const char *>(memrchr(t.data() + low, '\n', grid - low));
    const bool lineStarts = lf != nullptr;
    const std::size_t from = lineStarts ? static_cast<std::size_t>(lf - t.data()) + 1 : adjust(low);
    if (from >= grid)
        return std::nullopt;
    // Some text after the grid point, so that the boundaries at it are
    // judged as in the whole line.
    std::size_t to = adjust(std::min(n, grid + 64));
    if (const void *cr = std::memchr(t.data() + grid, '\r', to - grid))
        to = static_cast<std::size_t>(static_cast<const char *>(cr) - t.data());
    const char *const bytes = t.data() + from;
    const QString window = QString::fromUtf8(bytes, static_cast<qsizetype>(to - from));
    // The byte offset (from `from`) of each UTF-16 position of the window.
    std::vector<std::size_t> byteAt;
    byteAt.reserve(static_cast<std::size_t>(window.size()) + 1);
    for (std::size_t i = 0; i < to - from; ++i) {
        if (isContinuation(bytes[i]))
            continue;
        byteAt.push_back(i);
        if (static_cast<unsigned char>(bytes[i]) >= 0xF0)
            byteAt.push_back(i);
    }
    byteAt.push_back(to - from);
    // The last UTF-16 position at or before the grid point.
    const int top = static_cast<int>(std::upper_bound(byteAt.begin(), byteAt.end(), grid - from) -
                                     byteAt.begin() - 1);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, window);
    const auto isWordBoundary = [&](int at) {
        words.setPosition(at);
        return words.isAtBoundary();
    };
    // The last boundary of `finder` in (0, top] that `accept` takes.
    const auto lastBoundary = [&](QTextBoundaryFinder &finder, auto accept) -> int {
        finder.setPosition(top);
        for (qsizetype at = finder.isAtBoundary() ? top : finder.toPreviousBoundary(); at > 0;
             at = finder.toPreviousBoundary())
            if (accept(static_cast<int>(at)))
                return static_cast<int>(at);
        return -1;
    };
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, window);
    int at = lastBoundary(lines, isWordBoundary);
    if (at < 0)
        at = lastBoundary(words, [](int) { return true; });
    if (at < 0 && !lineStarts) {
        // One word longer than the span: a cut between two of its clusters.
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, window);
        at = lastBoundary(clusters, [](int) { return true; });
    }
    if (at < 0) {
        // A cluster longer than the span: cut at a character as a last resort.
        const std::size_t cut = adjust(grid);
        if (lineStarts || cut >= n || t[cut] == '\r')
            return std::nullopt;
        return cut;
    }
    return from + byteAt[static_cast<std::size_t>(at)];
}

std::vector<int> XbmTextLayout::rowStartsOf(const QString &text, std::size_t base, int from, int to,
                                            bool whole) const {
    std::vector<int> starts;
    // In parts shorter than one of Qt's shaping runs, so that only the runs
    // of the whole line cut it (runEdges), each from a row of the last.
    for (int start = from;;) {
        const int end = std::min(to, start + static_cast<int>(kRunUnits) - 256);
        const QString rest = text.mid(start, end - start);
        QTextLayout layout(rest);
        applyOptions(layout, rest);
        layout.setFormats(runEdges(base + static_cast<std::size_t>(start), rest.size()));
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width_);
        layout.endLayout();
        const int count = layout.lineCount();
        // The last row may end otherwise when the line goes on after the text.
        const int kept = end == to && whole ? count : count - 1;
        for (int i = 0; i < kept; ++i)
            starts.push_back(start + layout.lineAt(i).textStart());
        if (end == to || kept < 1)
            break;
        start += layout.lineAt(kept).textStart();
    }
    return starts;
}

QList<QTextLayout::FormatRange> XbmTextLayout::runEdges(std::size_t units, qsizetype length) {
    QList<QTextLayout::FormatRange> ranges;
    qsizetype at = 0;
    for (qsizetype edge = static_cast<qsizetype>(kRunUnits - units % kRunUnits); edge < length;
         edge += static_cast<qsizetype>(kRunUnits)) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(at);
        range.length = static_cast<int>(edge - at);
        ranges.append(range);
        at = edge;
    }
    if (!ranges.isEmpty()) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(at);
        range.length = static_cast<int>(length - at);
        ranges.append(range);
    }
    return ranges;
}

std::size_t XbmTextLayout::lineStartOf(std::size_t pos) const {
    const std::string_view t = text_;
    if (pos < lineStart_) {
        const auto *lf =
            pos == 0 ? nullptr : static_cast<const char *>(memrchr(t.data(), '\n', pos));
        lineStart_ = lf ? static_cast<std::size_t>(lf - t.data()) + 1 : 0;
        knownEnd_ = pos;
    } else if (pos > knownEnd_) {
        if (const auto *lf =
                static_cast<const char *>(memrchr(t.data() + knownEnd_, '\n', pos - knownEnd_)))
            lineStart_ = static_cast<std::size_t>(lf - t.data()) + 1;
        knownEnd_ = pos;
    }
    return lineStart_;
}

std::size_t XbmTextLayout::unitsInLine(std::size_t pos) const {
    const std::size_t start = lineStartOf(pos);
    if (unitsBefore_)
        return unitsBefore_(pos) - unitsBefore_(start);
    // Without the box's counts, its own.
    return ownOffsets_.unitsBefore(text_, pos) - ownOffsets_.unitsBefore(text_, start);
}

// A cut that rowCut finds is the start of one of the line's rows, and so
// is the last row up to the next grid point laid out from it: the cuts
// after the nearest grid point (within kAnchorGrids before, in the same
// line) whose cut rowCut finds are found from it, one from the other.
std::optional<std::optional<std::size_t>> XbmTextLayout::exactCut(std::size_t grid) const {
    if (const auto found = exact_.find(grid); found != exact_.end())
        return found->second;
    const std::string_view t = text_;
    std::vector<std::size_t> after; // the grid points after the anchor, last first
    std::optional<std::optional<std::size_t>> known;
    for (std::size_t g = grid;; g -= kGridBytes) {
        if (const auto found = exact_.find(g); found != exact_.end()) {
            known = found->second;
            if (!known && g != grid)
                after.clear(); // no anchor near enough to it, nor to those after it
            break;
        }
        known = repeatCut(g);
        if (!known)
            known = rowCut(g, std::nullopt);
        if (known || after.size() == kAnchorGrids || g < 2 * kGridBytes ||
            std::memchr(t.data() + g - kGridBytes, '\n', kGridBytes))
            break;
        after.push_back(g);
    }
    if (!known) {
        exact_.emplace(grid, std::nullopt);
        return std::nullopt;
    }
    if (after.empty()) {
        exact_.emplace(grid, known);
        return known;
    }
    if (!*known) {
        // From the line's start, which rowCut finds near the grid point.
        for (auto g = after.rbegin(); g != after.rend() && known; ++g)
            exact_.emplace(*g, known = rowCut(*g, std::nullopt));
    } else {
        // The rows from that cut on, laid out once through the grid points
        // after it: the last row up to each is its cut.
        const std::size_t n = t.size();
        const std::size_t from = **known;
        std::size_t to = adjust(std::min(n, grid + kGridBytes / 2));
        const void *cr = std::memchr(t.data() + from, '\r', to - from);
        if (cr)
            to = static_cast<std::size_t>(static_cast<const char *>(cr) - t.data());
        const bool lineEnds = cr != nullptr || to == n;
        const std::vector<std::size_t> starts = rowStartsAt(from, to, lineEnds);
        for (auto g = after.rbegin(); g != after.rend() && known; ++g) {
            const auto next = std::upper_bound(starts.begin(), starts.end(), *g);
            known.reset();
            if (next != starts.begin() && (next != starts.end() || lineEnds) &&
                *(next - 1) + kGridBytes > *g)
                known = std::optional<std::size_t>(*(next - 1));
            exact_.emplace(*g, known);
        }
    }
    if (!known)
        exact_.emplace(grid, std::nullopt);
    return exact_.find(grid)->second;
}

std::vector<std::size_t> XbmTextLayout::rowStartsAt(std::size_t from, std::size_t to,
                                                    bool whole) const {
    const char *const bytes = text_.data() + from;
    const std::size_t length = to - from;
    const QString text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    const std::vector<int> rows =
        rowStartsOf(text, unitsInLine(from), 0, static_cast<int>(text.size()), whole);
    return bytePositions(from, rows);
}

std::vector<std::size_t> XbmTextLayout::bytePositions(std::size_t from,
                                                      const std::vector<int> &units) const {
    const char *const bytes = text_.data() + from;
    const std::size_t length = text_.size() - from;
    std::vector<std::size_t> starts;
    starts.reserve(units.size());
    std::size_t at = 0;
    int counted = 0;
    for (const int unit : units) {
        for (; at < length && counted < unit; ++at) {
            if (isContinuation(bytes[at]))
                continue;
            counted += static_cast<unsigned char>(bytes[at]) >= 0xF0 ? 2 : 1;
        }
        while (at < length && isContinuation(bytes[at]))
            ++at;
        starts.push_back(from + at);
    }
    return starts;
}

// Greedy wrapping depends only on the text from a row's start, and is
// monotone: a row that starts at or before another ends at or before the
// other's end. Laid out as if a row started a few kilobytes before the grid
// point, the second and third rows start at break opportunities p and q;
// the row of the whole line that holds p starts at or before p, so it ends
// in (p, q], and there at a break opportunity (a break inside a word is
// made only in a word wider than the box, and every word in (p, q] fits in
// the row from p). The rows laid out from each of those places meet the
// rows from p within a few rows in most text; the line's rows are one of
// them, so from the last meeting on they are the rows from p. In text of
// one unit repeated, or a line with no spaces, they may never meet: then
// the cut is left to findCut.
std::optional<std::optional<std::size_t>>
XbmTextLayout::rowCut(std::size_t grid, std::optional<std::size_t> rowStart) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    const std::size_t low = grid - std::min(grid, kSyncBytes);
    std::optional<std::size_t> lineStart;
    if (const auto *lf = static_cast<const char *>(memrchr(t.data() + low, '\n', grid - low)))
        lineStart = static_cast<std::size_t>(lf - t.data()) + 1;
    else if (low == 0)
        lineStart = 0;
    if (rowStart) {
        // The rows from a known row start (after the line's start, if any).
        if (!lineStart) {
            const std::size_t back = grid - std::min(grid, *rowStart);
            const std::size_t below = grid - std::min(grid, std::max(back, kSyncBytes));
            if (const auto *lf =
                    static_cast<const char *>(memrchr(t.data() + below, '\n', grid - below)))
                lineStart = static_cast<std::size_t>(lf - t.data()) + 1;
        }
        if (!lineStart || *lineStart < *rowStart)
            lineStart = rowStart;
    }
    std::size_t to = adjust(std::min(n, grid + kGridBytes / 2));
    const void *cr = std::memchr(t.data() + grid, '\r', to - grid);
    if (cr)
        to = static_cast<std::size_t>(static_cast<const char *>(cr) - t.data());
    const bool lineEnds = cr != nullptr || to == n;
    const std::size_t from = lineStart ? *lineStart : adjust(low);
    const char *const bytes = t.data() + from;
    const std::size_t length = to - from;
    // In text of one short unit repeated the rows from different places
    // keep apart: not worth laying out.
    if (!lineStart)
        for (std::size_t unit = 1; unit <= kRepeatBytes && unit < length; ++unit)
            if (std::memcmp(bytes, bytes + unit, length - unit) == 0)
                return std::nullopt;
    const QString text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    const int size = static_cast<int>(text.size());
    const std::size_t base = unitsInLine(from);
    std::vector<int> rows; // the line's
    if (lineStart) {
        rows = rowStartsOf(text, base, 0, size, lineEnds);
    } else {
        // The first rows only, until the rows from elsewhere have met them.
        const int head = std::min(size, int(kSyncHeadBytes));
        rows = rowStartsOf(text, base, 0, head, lineEnds && head == size);
        if (rows.size() < 3)
            return std::nullopt;
        // (Only the head is asked: the places lie in its first rows.)
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.left(head));
        // Where a row may start: at a line-break opportunity, or after a
        // space (QTextLayout breaks after any run of spaces).
        const auto isSpace = [](QChar c) {
            return c == QLatin1Char('\t') ||
                   (c.category() == QChar::Separator_Space && c != QChar::Nbsp);
        };
        const auto isBreak = [&](int at) {
            if (at > 0 && at < head && isSpace(text.at(at - 1)) && !isSpace(text.at(at)))
                return true;
            breaks.setPosition(at);
            return breaks.isAtBoundary();
        };
        const int p = rows[1], q = rows[2];
        if (!isBreak(p) || !isBreak(q))
            return std::nullopt;
        int met = q; // where the rows from every place have met those from p
        for (int at = p + 1; at < q; ++at) {
            if (!isBreak(at))
                continue;
            // Most meet within a few rows; those that do not are not waited for.
            const int end = std::min(size, at + kMeetingRows * (q - p));
            const std::vector<int> own = rowStartsOf(text, base, at, end, lineEnds && end == size);
            const auto meets = std::find_if(own.begin(), own.end(), [&](int row) {
                return std::binary_search(rows.begin() + 1, rows.end(), row);
            });
            if (meets == own.end())
                return std::nullopt;
            met = std::max(met, *meets);
        }
        // The rest from where they met, a row of the line.
        rows = rowStartsOf(text, base, met, size, lineEnds);
    }
    const std::vector<std::size_t> starts = bytePositions(from, rows);
    // The last of the line's rows that starts at or before the grid point,
    // known to be the last when the next is known or the line ends there.
    const auto after = std::upper_bound(starts.begin(), starts.end(), grid);
    if (after == starts.begin() || (after == starts.end() && !lineEnds))
        return std::nullopt;
    const std::size_t cut = *(after - 1);
    if (lineStart && cut <= *lineStart)
        return std::optional<std::size_t>(); // the line's start, no cut
    if (cut + kGridBytes <= grid)
        return std::nullopt; // a row longer than the span
    return std::optional<std::size_t>(cut);
}

std::optional<XbmTextLayout::Line> XbmTextLayout::exactLine(std::size_t pos) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    const std::size_t low = pos > kExactLineBytes ? pos - kExactLineBytes : 0;
    std::size_t start = 0;
    if (const auto *lf = static_cast<const char *>(memrchr(t.data() + low, '\n', pos - low)))
        start = static_cast<std::size_t>(lf - t.data()) + 1;
    else if (low > 0)
        return std::nullopt;
    const std::size_t reach = std::min(n, start + kExactLineBytes + 1);
    const void *cr = std::memchr(t.data() + pos, '\r', reach - pos);
    if (!cr && reach < n)
        return std::nullopt;
    return Line{start, cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - t.data()) : n};
}

void XbmTextLayout::applyOptions(QTextLayout &layout, const QString &text) const {
    layout.setFont(font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
}

// The next cut: the text from the last one laid out as far as a piece
// reaches; the piece ends where that layout's last row but one starts (the
// last rows may depend on the text after the reach). Rows longer than a
// third of the reach (a box wider than a thousand characters) are cut at
// the next grid point instead.
void XbmTextLayout::extend(Chain &chain) const {
    const std::string_view t = text_;
    const std::size_t start = chain.starts.back();
    if (chain.end - start <= kPieceBytes) {
        chain.complete = true;
        return;
    }
    const std::size_t reach = adjust(start + kPieceBytes);
    const char *const bytes = t.data() + start;
    const std::size_t length = reach - start;
    const QString text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    QTextLayout layout(text);
    applyOptions(layout, text);
    layout.setFormats(runEdges(unitsInLine(start), text.size()));
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width_);
    layout.endLayout();
    std::size_t cut = adjust(start + kGridBytes);
    if (layout.lineCount() >= 3) {
        // The UTF-16 position of that row's start, as a byte offset.
        const int index = layout.lineAt(layout.lineCount() - 2).textStart();
        std::size_t at = 0;
        for (int units = 0; at < length && units < index; ++at) {
            if (isContinuation(bytes[at]))
                continue;
            units += static_cast<unsigned char>(bytes[at]) >= 0xF0 ? 2 : 1;
        }
        while (at < length && isContinuation(bytes[at]))
            ++at;
        if (at > 0)
            cut = start + at;
    }
    chain.starts.push_back(cut);
}

XbmTextLayout::Piece XbmTextLayout::pieceAt(std::size_t pos) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    pos = std::min(pos, n);
    if (const std::optional<Line> line = exactLine(pos)) {
        if (line->end - line->start <= kPieceBytes)
            return Piece{line->start, line->end, true};
        if (chains_.size() > kCachedPieces)
            chains_.clear();
        Chain &chain = chains_[line->start];
        if (chain.starts.empty()) {
            chain.starts.push_back(line->start);
            chain.end = line->end;
        }
        while (!chain.complete && chain.starts.back() <= pos)
            extend(chain);
        const auto next = std::upper_bound(chain.starts.begin(), chain.starts.end(), pos);
        Piece piece;
        piece.start = *(next - 1);
        piece.end = next == chain.starts.end() ? chain.end : *next;
        piece.endsLine = piece.end == chain.end;
        return piece;
    }
    const std::size_t grid = pos / kGridBytes * kGridBytes;
    // The piece starts at the last cut or line start at or before `pos`:
    // one of the cuts of the grid points around it, or a line start in the
    // span those cuts could lie in.
    const std::size_t low = grid >= 2 * kGridBytes ? grid - 2 * kGridBytes : 0;
    std::optional<std::size_t> start;
    if (const auto *lf = static_cast<const char *>(memrchr(t.data() + low, '\n', pos - low)))
        start = static_cast<std::size_t>(lf - t.data()) + 1;
    else if (low == 0)
        start = 0;
    for (std::size_t g = low + kGridBytes; g <= grid + kGridBytes; g += kGridBytes) {
        const auto cut = cutAt(g);
        if (cut && *cut <= pos && (!start || *cut > *start))
            start = cut;
    }
    if (!start) {
        // Only where no cut could be found (a cluster longer than the span).
        const std::size_t lineBreak = pos == 0 ? std::string::npos : t.rfind('\n', pos - 1);
        start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
    }
    Piece piece;
    piece.start = *start;
    const std::size_t reach = std::min(n, piece.start + 2 * kPieceBytes);
    const void *cr = std::memchr(t.data() + piece.start, '\r', reach - piece.start);
    piece.end = cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - t.data()) : reach;
    for (std::size_t g = (piece.start / kGridBytes + 1) * kGridBytes; g < piece.end;
         g += kGridBytes) {
        const auto cut = cutAt(g);
        if (cut && *cut > piece.start) {
            piece.end = std::min(piece.end, *cut);
            break;
        }
    }
    piece.end = adjust(piece.end);
    piece.endsLine = piece.end == n || t[piece.end] == '\r';
    return piece;
}

std::optional<XbmTextLayout::Piece> XbmTextLayout::next(const Piece &piece) const {
    const std::size_t n = text_.size();
    if (piece.end >= n)
        return std::nullopt;
    // A line's end is followed by CR LF, two bytes to skip; a cut has nothing between. For "a\r\n"
    // the piece {0, 1} leads to position 3, an empty piece that gives the text its empty last
    // line.
    return pieceAt(piece.endsLine ? piece.end + 2 : piece.end);
}

std::optional<XbmTextLayout::Piece> XbmTextLayout::previous(const Piece &piece) const {
    const std::string_view t = text_;
    if (piece.start == 0)
        return std::nullopt;
    // Two bytes back is the CR, the end position of the line before, so its last piece is found
    // even when that line is empty.
    if (t[piece.start - 1] == '\n')
        return pieceAt(piece.start - 2);
    std::size_t before = piece.start - 1;
    // Within a line the piece before holds the preceding character, whose first byte is looked
    // for.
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
    const char *const bytes = text_.data() + piece.start;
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
    laid.rightToLeft = text.isRightToLeft();
    applyOptions(layout, text);
    layout.setCacheEnabled(true);
    if (!preedit_.isEmpty() && pieceAt(preeditPos_) == piece) {
        const int at = laid.indexOf(preeditPos_);
        layout.setPreeditArea(at, preedit_);
        QList<QTextLayout::FormatRange> formats = preeditFormats_;
        if (formats.isEmpty()) {
            QTextLayout::FormatRange underline;
            underline.start = 0;
            underline.length = static_cast<int>(preedit_.size());
            underline.format.setFontUnderline(true);
            formats.append(underline);
        }
        for (QTextLayout::FormatRange &range : formats)
            range.start += at;
        for (QTextLayout::FormatRange range : runEdges(unitsInLine(piece.start), text.size())) {
            if (range.start >= at)
                range.start += static_cast<int>(preedit_.size());
            else if (range.start + range.length > at)
                range.length += static_cast<int>(preedit_.size());
            formats.append(range);
        }
        layout.setFormats(formats);
    } else {
        layout.setFormats(runEdges(unitsInLine(piece.start), text.size()));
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
    // The layout's lines count the preedit text, which the stored text lacks. With 3 units of it
    // at index 4, a position at index 6 is looked up at 9.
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
    // The piece above has to be laid out to learn which of its rows is the last.
    if (const auto piece = previous(row.piece))
        return Row{*piece, std::max(0, laid(*piece).layout.lineCount() - 1)};
    return std::nullopt;
}

qreal XbmTextLayout::height(const Row &row) {
    const QTextLine line = laid(row.piece).layout.lineAt(row.line);
    // A row that does not exist counts as 1 high, so that adding up heights still advances.
    return line.isValid() ? line.height() : 1;
}

std::size_t XbmTextLayout::rowStart(const Row &row) {
    const Laid &l = laid(row.piece);
    const QTextLine line = l.layout.lineAt(row.line);
    // textStart counts UTF-16 units within the piece and needs posOf to become a byte position in
    // the text.
    return line.isValid() ? l.posOf(line.textStart()) : row.piece.start;
}

std::size_t XbmTextLayout::positionAt(const Row &row, qreal x) {
    const Laid &l = laid(row.piece);
    const QTextLine line = l.layout.lineAt(row.line);
    int index = line.xToCursor(x);
    // Past the end of a row that the line wraps after, Qt's boxes stop
    // before its last character; the last row of a layout ends after it, so
    // the last row of a piece that does not end its line is moved back.
    if (row.line + 1 == l.layout.lineCount() && !row.piece.endsLine &&
        index >= line.textStart() + line.textLength() && index > line.textStart())
        index = l.layout.previousCursorPosition(index);
    return l.posOf(index);
}

const std::array<unsigned char, 256> &XbmTextLayout::classes() const {
    if (classes_)
        return *classes_;
    std::array<unsigned char, 256> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte)
        classes[byte] = static_cast<unsigned char>(byte);
    // Letters and digits all as wide (a fixed-pitch font): rows of entries
    // of one length hold as many of them wherever they start. A row may
    // break between two of them in no place where it may not between any
    // other two (they are one word to the line breaker either way).
    const QFontMetricsF metrics(font_);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    bool same = true;
    const auto alike = [](int c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    for (int c = 0; c < 128 && same; ++c)
        if (alike(c))
            same = metrics.horizontalAdvance(QLatin1Char(char(c))) == width;
    if (same)
        for (int c = 0; c < 128; ++c)
            if (alike(c))
                classes[static_cast<std::size_t>(c)] = '0';
    return *(classes_ = classes);
}

bool XbmTextLayout::repeatsThrough(std::size_t lineStart, std::size_t to) const {
    const std::string_view t = text_;
    const std::size_t n = t.size();
    const auto &cls = classes();
    const auto classOf = [&](std::size_t at) { return cls[static_cast<unsigned char>(t[at])]; };
    Repeat &r = repeat_;
    if (r.lineStart != lineStart) {
        r = Repeat{};
        r.lineStart = lineStart;
        // The shortest unit that the line's first bytes repeat.
        const std::size_t probe = std::min(n - lineStart, kSyncHeadBytes + kRepeatBytes);
        for (std::size_t unit = 1; unit <= kRepeatBytes && 2 * unit <= probe && !r.unit; ++unit) {
            bool repeats = true;
            for (std::size_t at = lineStart + unit; at < lineStart + probe && repeats; ++at)
                repeats = classOf(at) == classOf(at - unit);
            if (repeats)
                r.unit = unit;
        }
        // Of ASCII text only, without line breaks: then every unit is.
        for (std::size_t at = lineStart; at < lineStart + r.unit; ++at)
            if (static_cast<unsigned char>(t[at]) >= 0x80 || t[at] == '\r' || t[at] == '\n')
                r.unit = 0;
        r.checkedEnd = lineStart + r.unit;
    }
    if (!r.unit || to > n)
        return false;
    if (to <= r.checkedEnd)
        return true;
    if (r.stopsAt != std::string_view::npos)
        return false;
    const std::size_t unit = r.unit;
    std::size_t at = r.checkedEnd;
    if (cls['a'] == 'a') {
        // Each byte its own class: compared a block at a time.
        constexpr std::size_t kBlock = 64 * 1024;
        while (at < to) {
            const std::size_t length = std::min(kBlock, to - at);
            if (std::memcmp(t.data() + at, t.data() + at - unit, length) != 0)
                break;
            at += length;
        }
    }
    while (at < to && classOf(at) == classOf(at - unit))
        ++at;
    r.checkedEnd = at;
    if (at < to) {
        r.stopsAt = at;
        return false;
    }
    return true;
}

// A row of the repeating line that starts `at` bytes after its start ends
// where the row from any other start at the same place in the unit ends,
// as long as no edge of Qt's shaping runs (each kRunUnits from the line's
// start: the line is ASCII) lies near it.
std::size_t XbmTextLayout::repeatRow(std::size_t at) const {
    Repeat &r = repeat_;
    const std::size_t unit = r.unit;
    const std::size_t inUnit = at % unit;
    const std::size_t edge = kRunUnits - at % kRunUnits; // to the next edge
    if (r.plain.size() != unit)
        r.plain.assign(unit, 0);
    const std::size_t from = r.lineStart + at;
    if (from + kSyncHeadBytes > r.checkedEnd)
        return 0;
    const auto lengthOf = [&](std::size_t base) -> std::uint32_t {
        const QString text = QString::fromLatin1(text_.data() + from, qsizetype(kSyncHeadBytes));
        const std::vector<int> rows = rowStartsOf(text, base, 0, int(text.size()), false);
        return rows.size() < 2 ? 0 : static_cast<std::uint32_t>(rows[1]);
    };
    std::uint32_t &plain = r.plain[inUnit];
    if (!plain)
        plain = lengthOf(0); // no edge within the text laid out
    if (!plain)
        return 0;
    // The edge after the row and the next word, where it no longer counts.
    if (edge >= plain + 2 * kRepeatBytes)
        return plain;
    const std::uint64_t key = (std::uint64_t(inUnit) << 32) | edge;
    const auto found = r.nearEdge.find(key);
    if (found != r.nearEdge.end())
        return found->second;
    const std::uint32_t length = lengthOf(at);
    r.nearEdge.emplace(key, length);
    return length;
}

// In a line that repeats one unit from its start the rows are walked from
// there, a row length at a time (the lengths of the kinds of row met so
// far are kept, and the first row start in each run), so that the row
// through a grid point is told without laying out the line before it. The
// rows walked near it are checked against the text laid out from the
// first of them (the walk takes the rows of one place for those of any
// other in the same place of the unit).
std::optional<std::optional<std::size_t>> XbmTextLayout::repeatCut(std::size_t grid) const {
    const std::size_t n = text_.size();
    const std::size_t lineStart = lineStartOf(grid);
    const std::size_t need = grid + kSyncHeadBytes + 2 * kRepeatBytes;
    if (need > n || !repeatsThrough(lineStart, need))
        return std::nullopt;
    Repeat &r = repeat_;
    const std::size_t g = grid - lineStart;
    const std::size_t checkFrom = g > kGridBytes ? g - kGridBytes : 0;
    if (r.runRows.empty())
        r.runRows.push_back(0);
    std::size_t at = r.runRows[std::min(checkFrom / kRunUnits, r.runRows.size() - 1)];
    std::vector<std::size_t> walked; // the row starts from checkFrom on
    for (;;) {
        if (at >= checkFrom)
            walked.push_back(at);
        if (at > g)
            break;
        // Rows of a whole number of units far from an edge are all alike:
        // skipped up to the next edge or to the rows to check.
        if (at < checkFrom && at % r.unit < r.plain.size()) {
            const std::size_t plain = r.plain[at % r.unit];
            if (plain && plain % r.unit == 0) {
                const std::size_t edge = (at / kRunUnits + 1) * kRunUnits;
                const std::size_t last =
                    std::min(checkFrom, edge - std::min(edge, plain + 2 * kRepeatBytes));
                if (last > at + plain) {
                    at += (last - at) / plain * plain;
                    continue;
                }
            }
        }
        const std::size_t length = repeatRow(at);
        if (!length)
            return std::nullopt;
        const std::size_t next = at + length;
        for (std::size_t run = r.runRows.size() * kRunUnits; run > at && run <= next;
             run = r.runRows.size() * kRunUnits)
            r.runRows.push_back(next);
        at = next;
    }
    if (walked.size() < 2)
        return std::nullopt; // a row longer than the span
    const std::size_t cut = walked[walked.size() - 2];
    // The rows from the first walked, laid out.
    const std::size_t from = lineStart + walked.front();
    const std::size_t to = std::min(n, lineStart + walked.back() + kSyncHeadBytes);
    const QString text =
        QString::fromLatin1(text_.data() + from, static_cast<qsizetype>(to - from));
    const std::vector<int> rows = rowStartsOf(text, walked.front(), 0, int(text.size()), false);
    if (rows.size() < walked.size())
        return std::nullopt;
    for (std::size_t i = 0; i < walked.size(); ++i)
        if (walked.front() + static_cast<std::size_t>(rows[i]) != walked[i])
            return std::nullopt;
    if (cut == 0)
        return std::optional<std::size_t>(); // the line's start, no cut
    if (lineStart + cut + kGridBytes <= grid)
        return std::nullopt;
    return std::optional<std::size_t>(lineStart + cut);
}
