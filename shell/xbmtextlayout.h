// How Text1 lays its text out on screen: lazily, only around what is shown.
//
// The text is cut into pieces: each line of the text, and within a line
// pieces of at most kPieceBytes bytes, each cut where a row of the whole
// line starts, so that a piece laid out alone breaks into the rows of the
// whole line laid out at once, as in Qt's own boxes (greedy wrapping
// depends only on the text from a row's start).
//
// A line of up to kExactLineBytes is cut from its start: each piece is laid
// out with the text after it and ends where the row before its last but
// one starts. The cuts are found as far as they are needed and kept until
// the text, the font or the width changes; showing the end of such a line
// lays its text out twice.
//
// A longer line is cut near each multiple of kGridBytes in the text (its
// "grid point"), at the last row of the line that starts in the kGridBytes
// up to it. That row is told without laying out the line from its start:
// greedy wrapping is monotone (a row that starts at or before another ends
// at or before the other's end), so laid out as if a row started a few
// kilobytes before the grid point, the rows from each place where the
// line's row through that point could end hold the line's rows between
// them; where they all meet the rows from the first place, those rows are
// the line's (rowCut). A cut found so gives the cuts of the grid points
// after it, each from the one before, and the cuts before an edit are kept
// after it. Where the rows from different places keep apart, the line is
// mostly ASCII text of one unit repeated ("0x00, " alone, a line with no
// spaces of such a unit, or entries of one length in a fixed-pitch font):
// when it repeats from its start through the grid point, its rows are
// walked from there, a row length at a time (a row's length depends only
// on where it starts in the unit and how near the next edge of Qt's
// shaping runs lies, so each kind of row is laid out once), and those near
// the grid point are checked against a real layout of the text there
// (repeatCut). Where neither tells the cut within kAnchorGrids grid points
// back (such text after an edit, or far from its start in text whose rows
// do not meet), the cut is the old one: at the last place in the kGridBytes before the grid point
// where a row may break between two words (a line-break opportunity that
// is also a word boundary), else at the last word boundary there, else at
// the last grapheme boundary; there a row breaks at the cut even where the
// standard box goes on. No cut ever falls inside a grapheme cluster (an
// accent and its letter, an emoji with ZWJ) and each depends only on the
// text up to a little after its grid point.
//
// Qt shapes a line in runs of kRunUnits UTF-16 units from its start and
// kerns nothing across their edges; every layout here ends format ranges
// at those edges (counted from the line's start with the box's UTF-16
// counts), so that its widths are the whole line's.
//
// Each piece is laid out on its own by a QTextLayout that wraps it at the
// box's width, and only when it is shown or the caret is in it. Nothing here
// costs in proportion to the whole text or to one line of it, but the first
// look at the start of a long line (its UTF-16 counts and where it starts,
// a scan of memory once, kept across edits after it): a box holding one
// line of 50 MB lays out a few kilobytes of it for a key, and up to a few
// hundred for the caret put at a place it has not shown. The box has no
// scroll bars, so it never needs the height of the whole text either.
#pragma once

#include "core/text/utf16offsets.h"

#include <QFont>
#include <QTextLayout>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class XbmTextLayout {
public:
    static constexpr std::size_t kPieceBytes = 4096;
    static constexpr std::size_t kGridBytes = kPieceBytes / 2;
    // Lines up to this long are cut only where their rows start.
    static constexpr std::size_t kExactLineBytes = 256 * 1024;

    // The bytes [start, end) of the text, without a line break. `endsLine`
    // when a line break (or the end of the text) follows `end`.
    struct Piece {
        std::size_t start = 0;
        std::size_t end = 0;
        bool endsLine = true;
        friend bool operator==(const Piece &, const Piece &) = default;
    };

    // A piece laid out, with the mapping between the text's bytes and the
    // layout's UTF-16 positions.
    struct Laid {
        Piece piece;
        QTextLayout layout;
        // Byte offset within the piece of each UTF-16 position (and of the
        // end); empty when the piece is ASCII, where the two are the same.
        std::vector<std::uint32_t> byteAt;
        // Whether the piece reads from right to left (its first strongly
        // directed character does).
        bool rightToLeft = false;
        int indexOf(std::size_t pos) const;
        std::size_t posOf(int index) const;
    };

    // One row of the box: a line of a piece's layout.
    struct Row {
        Piece piece;
        int line = 0;
        friend bool operator==(const Row &, const Row &) = default;
        bool operator<(const Row &other) const {
            return piece.start != other.piece.start ? piece.start < other.piece.start
                                                    : line < other.line;
        }
    };

    // The text laid out, which the caller keeps; set again after every
    // change of it.
    void setText(std::string_view text);
    void setText(const std::string *text) { setText(std::string_view(*text)); }
    // The same after an edit that changed nothing before `editFrom`: the
    // cuts found before it are kept.
    void setText(std::string_view text, std::size_t editFrom);
    void setFont(const QFont &font);
    void setWidth(qreal width);
    // The text changed (or the preedit text of an input method): every
    // layout is made again when next needed.
    void invalidate();
    // Forgets laid-out pieces once there are many; references from laid()
    // stay valid until the next call of this or invalidate().
    void trim();
    // Text that an input method is composing, shown at `pos` with the
    // formats the method asks for (ranges within `text`); underlined when
    // it asks for none.
    void setPreedit(std::size_t pos, const QString &text,
                    const QList<QTextLayout::FormatRange> &formats = {});

    // The piece holding `pos`; at a boundary of two pieces, the later one.
    Piece pieceAt(std::size_t pos) const;
    std::optional<Piece> next(const Piece &piece) const;
    std::optional<Piece> previous(const Piece &piece) const;

    const Laid &laid(const Piece &piece);
    Row rowOf(std::size_t pos);
    std::optional<Row> next(const Row &row);
    std::optional<Row> previous(const Row &row);
    qreal height(const Row &row);
    // The position of the first character shown in the row.
    std::size_t rowStart(const Row &row);
    // The position a click or a move up or down at `x` puts the caret in
    // the row, as in Qt's boxes.
    std::size_t positionAt(const Row &row, qreal x);

    // Where the box counts UTF-16 units before a position (faster than
    // counting them here from a line's start).
    void setUnitsBefore(std::function<std::size_t(std::size_t)> unitsBefore) {
        unitsBefore_ = std::move(unitsBefore);
    }

    // How many bytes of text have been laid out since the start, to show
    // that work follows what is shown.
    std::uint64_t laidOutBytes() const { return laidOutBytes_; }

private:
    static constexpr std::size_t kCachedPieces = 256;
    // How far before a grid point the rows that find its cut are laid out.
    static constexpr std::size_t kSyncBytes = 2 * kGridBytes;
    // How many grid points before one its cut may be found from.
    static constexpr std::size_t kAnchorGrids = 64;
    // How many rows the rows from another place may take to meet.
    static constexpr int kMeetingRows = 12;
    // How much of the text before a grid point is laid out first to see
    // whether the rows from different places meet (UTF-16 units).
    static constexpr std::size_t kSyncHeadBytes = 2048;
    static constexpr std::size_t kRunUnits = 4096;
    // The longest unit of repeated text that is not laid out to find cuts.
    static constexpr std::size_t kRepeatBytes = 64;

    std::size_t adjust(std::size_t pos) const;
    // Where the piece that grid point `grid` starts begins, or none when no
    // cut belongs to it (a line starts or ends there, or the line begins in
    // the grid's span before it and has no word boundary since).
    std::optional<std::size_t> cutAt(std::size_t grid) const;
    std::optional<std::size_t> findCut(std::size_t grid) const;
    // The cut of `grid` at the start of one of the line's own rows: the last
    // row that starts in the kGridBytes up to it (none: the line starts
    // there and has no row start since), or nothing when that cannot be
    // told from the kSyncBytes before it, or from `rowStart`, a row start
    // of the line before it, when given.
    std::optional<std::optional<std::size_t>> rowCut(std::size_t grid,
                                                     std::optional<std::size_t> rowStart) const;
    std::optional<std::optional<std::size_t>> exactCut(std::size_t grid) const;
    // The cut of `grid` in a line of ASCII text that repeats one unit from
    // its start (see Repeat), or nothing when the line does not, there.
    std::optional<std::optional<std::size_t>> repeatCut(std::size_t grid) const;
    // Whether the text from the line's start repeats through `to`.
    bool repeatsThrough(std::size_t lineStart, std::size_t to) const;
    // The length of the row of the repeating line that starts `at` bytes
    // after its start, or 0 when it cannot be told from kSyncHeadBytes.
    std::size_t repeatRow(std::size_t at) const;
    // The byte positions of the rows of [from, to) of one line laid out from
    // `from` (see rowStartsOf), and of UTF-16 positions from `from`.
    std::vector<std::size_t> rowStartsAt(std::size_t from, std::size_t to, bool whole) const;
    std::vector<std::size_t> bytePositions(std::size_t from, const std::vector<int> &units) const;
    // Where rows start (UTF-16 positions) when [from, to) of `text`, of one
    // line, is laid out as if a row started at `from`; the last left out
    // unless that is the `whole` rest of the line.
    // `base`: the UTF-16 units of the line before `text`.
    std::vector<int> rowStartsOf(const QString &text, std::size_t base, int from, int to,
                                 bool whole) const;
    // Qt shapes a line of one script in runs of kRunUnits UTF-16 units from
    // its start, and kerning stops at their edges: format ranges that end
    // at those edges, for a text of `length` units with `units` before it
    // in its line, so that a piece's rows are those of the whole line.
    static QList<QTextLayout::FormatRange> runEdges(std::size_t units, qsizetype length);
    // The start of the line holding `pos`, and the UTF-16 units from it.
    std::size_t lineStartOf(std::size_t pos) const;
    std::size_t unitsInLine(std::size_t pos) const;
    // The line [start, end) around `pos` when it is at most
    // kExactLineBytes long (found by scans of at most that many bytes).
    struct Line {
        std::size_t start;
        std::size_t end;
    };
    std::optional<Line> exactLine(std::size_t pos) const;
    // The row-start cuts of an exact line, from its start, as far as found.
    struct Chain {
        std::vector<std::size_t> starts;
        std::size_t end = 0;
        bool complete = false;
    };
    void extend(Chain &chain) const;
    void applyOptions(QTextLayout &layout, const QString &text) const;

    // A line of ASCII text that repeats one unit of at most kRepeatBytes
    // from its start, as each byte's class: the byte itself, or in a font
    // whose letters and digits are all as wide, one class for all of them
    // (entries of one length, " 0x3f, 0xa0,"). Rows there depend only on
    // where they start in the unit and on how far the next edge of Qt's
    // shaping runs lies, so the line's rows are walked from its start one
    // row length at a time, each length laid out once.
    struct Repeat {
        std::size_t lineStart = std::string_view::npos;
        std::size_t unit = 0; // none found
        // [lineStart, checkedEnd) repeats; it stops at `stopsAt`, when known.
        std::size_t checkedEnd = 0;
        std::size_t stopsAt = std::string_view::npos;
        // The first row start at or after each kRunUnits of the line.
        std::vector<std::size_t> runRows;
        // Row lengths by where a row starts in the unit, for rows far from
        // a run edge; the others by that and how far the edge lies.
        std::vector<std::uint32_t> plain;
        std::unordered_map<std::uint64_t, std::uint32_t> nearEdge;
    };
    void forgetRepeat() const { repeat_ = Repeat{}; }
    // Each byte's class for Repeat, made for the font when first needed.
    const std::array<unsigned char, 256> &classes() const;

    std::string_view text_{""};
    mutable Repeat repeat_;
    mutable std::optional<std::array<unsigned char, 256>> classes_;
    QFont font_;
    qreal width_ = 100;
    std::size_t preeditPos_ = 0;
    QString preedit_;
    QList<QTextLayout::FormatRange> preeditFormats_;
    std::unordered_map<std::size_t, std::unique_ptr<Laid>> cache_;
    // The cuts found since the text last changed, by grid point.
    mutable std::unordered_map<std::size_t, std::optional<std::size_t>> cuts_;
    // The cuts at row starts by grid point, and where none could be found.
    mutable std::unordered_map<std::size_t, std::optional<std::optional<std::size_t>>> exact_;
    // The cuts of exact lines, by the line's start.
    mutable std::unordered_map<std::size_t, Chain> chains_;
    std::uint64_t laidOutBytes_ = 0;
    std::function<std::size_t(std::size_t)> unitsBefore_;
    // A line start, and how far after it no line break is known to follow.
    mutable std::size_t lineStart_ = 0;
    mutable std::size_t knownEnd_ = 0;
    // The text's own counts, without unitsBefore_.
    mutable quiventa::Utf16Offsets ownOffsets_;
};
