// A layout of Text1's control for tests without a window: every grapheme
// cluster one column wide, rows of a fixed number of columns, a fixed
// number of rows on a page, each line one piece.
//
// Its clusters: a code point with the combining marks (U+0300-U+036F),
// variation selectors (U+FE0F) and ZWJs after it, and a ZWJ joined to an
// emoji after it (so "👩‍💻" is one). Its words: runs of clusters that are not
// white space nor one of Qt's word separators, and runs of separators, as
// Qt's text boxes find them. A line reads from right to left when its first
// letter is Hebrew or Arabic.
#pragma once

#include "core/text/textcontrol.h"
#include "core/text/utf8rules.h"
#include "core/text/xbmtextbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa::testing {

class MonospaceLayout : public TextLayoutQueries {
public:
    MonospaceLayout(const XbmTextBuffer &buffer, std::size_t columns, int pageRows)
        : buffer_(buffer), columns_(std::max<std::size_t>(1, columns)),
          pageRows_(std::max(1, pageRows)) {}

    // The code point at `pos` (its first byte's value where it is none).
    std::uint32_t codePointAt(std::size_t pos) const {
        const std::string_view t = text();
        const auto *p = reinterpret_cast<const unsigned char *>(t.data()) + pos;
        const auto *end = reinterpret_cast<const unsigned char *>(t.data()) + t.size();
        std::uint32_t cp = 0;
        return utf8::decodeSequence(p, end, cp) > 0 ? cp : *p;
    }

    // Whether a caret may stand at `pos`: at a cluster's edge, never inside
    // a UTF-8 sequence, a cluster or a CR LF.
    bool isClusterBoundary(std::size_t pos) const {
        if (pos > text().size() || !buffer_.isBoundary(pos))
            return false;
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        return pos > line.end || std::binary_search(edges.begin(), edges.end(), pos);
    }

    // The position at `x` on the row of `pos`, as a click there finds it.
    std::size_t positionOnRow(std::size_t pos, double x) {
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        const std::size_t row = rowIndex(edges, indexOf(edges, pos));
        return atColumn(edges, row, x);
    }

    Piece pieceAt(std::size_t pos) override {
        const Line line = lineOf(pos);
        return {line.start, line.end};
    }

    std::size_t nextStop(std::size_t pos, Stop stop) override {
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        std::size_t i = indexOf(edges, pos);
        const std::size_t last = edges.size() - 1;
        if (pos >= line.end)
            return pos;
        if (stop == Stop::Character)
            return edges[std::min(i + 1, last)];
        if (i < last && kind(edges[i]) == Kind::Separator) {
            while (i < last && kind(edges[i]) == Kind::Separator)
                ++i;
        } else {
            while (i < last && kind(edges[i]) == Kind::Word)
                ++i;
        }
        while (i < last && kind(edges[i]) == Kind::Space)
            ++i;
        return edges[i];
    }

    std::size_t previousStop(std::size_t pos, Stop stop) override {
        if (pos == 0)
            return 0;
        const Line line = lineOf(buffer_.previousBoundary(pos));
        const std::vector<std::size_t> edges = clusters(line);
        pos = std::min(pos, line.end);
        // The last edge at or before `pos`, then one back for a character.
        std::size_t i = indexOf(edges, pos);
        if (stop == Stop::Character)
            return edges[edges[i] < pos ? i : i > 0 ? i - 1 : 0];
        while (i > 0 && kind(edges[i - 1]) == Kind::Space)
            --i;
        if (i > 0 && kind(edges[i - 1]) == Kind::Separator) {
            while (i > 0 && kind(edges[i - 1]) == Kind::Separator)
                --i;
        } else {
            while (i > 0 && kind(edges[i - 1]) == Kind::Word)
                --i;
        }
        return edges[i];
    }

    bool rightToLeft(std::size_t pos) override {
        const Line line = lineOf(pos);
        for (std::size_t p = line.start; p < line.end; p = buffer_.nextBoundary(p)) {
            const std::uint32_t c = codePointAt(p);
            if (c >= 0x0590 && c <= 0x06FF)
                return true;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F))
                return false;
        }
        return false;
    }

    double xOf(std::size_t pos) override {
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        const std::size_t i = indexOf(edges, pos);
        return static_cast<double>(i - rowIndex(edges, i) * columns_);
    }

    std::optional<std::size_t> rowMove(std::size_t pos, int rows, double x) override {
        Line line = lineOf(pos);
        std::vector<std::size_t> edges = clusters(line);
        std::size_t row = rowIndex(edges, indexOf(edges, pos));
        bool moved = false;
        for (; rows != 0; rows += rows > 0 ? -1 : 1) {
            if (rows > 0) {
                if (row + 1 < rowCount(edges)) {
                    ++row;
                } else if (line.end < text().size()) {
                    line = lineOf(line.end + 2);
                    edges = clusters(line);
                    row = 0;
                } else {
                    break;
                }
            } else {
                if (row > 0) {
                    --row;
                } else if (line.start > 0) {
                    line = lineOf(line.start - 2);
                    edges = clusters(line);
                    row = rowCount(edges) - 1;
                } else {
                    break;
                }
            }
            moved = true;
        }
        if (!moved)
            return std::nullopt;
        return atColumn(edges, row, x);
    }

    std::optional<std::size_t> pageMove(std::size_t pos, bool down, double x) override {
        return rowMove(pos, down ? pageRows_ : -pageRows_, x);
    }

    std::size_t rowStart(std::size_t pos) override {
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        return edges[rowIndex(edges, indexOf(edges, pos)) * columns_];
    }

    // A wrapped row ends where the next begins; the last at the line's end.
    std::size_t rowEnd(std::size_t pos) override {
        const Line line = lineOf(pos);
        const std::vector<std::size_t> edges = clusters(line);
        const std::size_t row = rowIndex(edges, indexOf(edges, pos));
        return edges[std::min((row + 1) * columns_, edges.size() - 1)];
    }

    std::optional<std::pair<double, double>> onOneRow(std::size_t from, std::size_t to) override {
        const Line line = lineOf(from);
        if (to > line.end)
            return std::nullopt;
        const std::vector<std::size_t> edges = clusters(line);
        const std::size_t i = indexOf(edges, from), j = indexOf(edges, to);
        const std::size_t row = rowIndex(edges, i);
        if (j > (row + 1) * columns_ || j < row * columns_)
            return std::nullopt;
        return std::pair{static_cast<double>(i - row * columns_),
                         static_cast<double>(j - row * columns_)};
    }

private:
    struct Line {
        std::size_t start, end;
    };
    enum class Kind { Word, Space, Separator };

    std::string_view text() const { return buffer_.text(); }

    Line lineOf(std::size_t pos) const {
        const std::string_view t = text();
        pos = std::min(pos, t.size());
        const std::size_t lf = pos == 0 ? std::string_view::npos : t.rfind('\n', pos - 1);
        const std::size_t start = lf == std::string_view::npos ? 0 : lf + 1;
        const std::size_t cr = t.find('\r', start);
        return {start, cr == std::string_view::npos ? t.size() : cr};
    }

    static bool extends(std::uint32_t c) {
        return (c >= 0x300 && c <= 0x36F) || c == 0xFE0F || c == 0x200D;
    }
    static bool isEmoji(std::uint32_t c) { return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF); }

    // The cluster edges of a line, its start and end included.
    std::vector<std::size_t> clusters(const Line &line) const {
        std::vector<std::size_t> edges{line.start};
        std::uint32_t previous = 0;
        for (std::size_t p = line.start; p < line.end; p = buffer_.nextBoundary(p)) {
            const std::uint32_t c = codePointAt(p);
            const bool joined =
                p > line.start && (extends(c) || (previous == 0x200D && isEmoji(c)));
            if (p > line.start && !joined)
                edges.push_back(p);
            previous = c;
        }
        if (line.end > line.start)
            edges.push_back(line.end);
        return edges;
    }

    // The index of the last edge at or before `pos`.
    static std::size_t indexOf(const std::vector<std::size_t> &edges, std::size_t pos) {
        const auto it = std::upper_bound(edges.begin(), edges.end(), pos);
        return it == edges.begin() ? 0 : static_cast<std::size_t>(it - edges.begin() - 1);
    }

    std::size_t clusterCount(const std::vector<std::size_t> &edges) const {
        return edges.size() - 1;
    }
    std::size_t rowCount(const std::vector<std::size_t> &edges) const {
        const std::size_t n = clusterCount(edges);
        return n == 0 ? 1 : (n + columns_ - 1) / columns_;
    }
    // A position at a wrap belongs to the next row; the line's end to the
    // last.
    std::size_t rowIndex(const std::vector<std::size_t> &edges, std::size_t i) const {
        const std::size_t n = clusterCount(edges);
        return i >= n && n > 0 ? (n - 1) / columns_ : i / columns_;
    }
    // The position at column `x` of row `row`: within a wrapped row at most
    // its last cluster's start, so that the caret stays on it.
    std::size_t atColumn(const std::vector<std::size_t> &edges, std::size_t row, double x) const {
        const std::size_t first = row * columns_;
        const std::size_t n = clusterCount(edges);
        const bool last = first + columns_ >= n;
        const std::size_t length = last ? n - first : columns_ - 1;
        const double column = std::clamp(std::round(x), 0.0, static_cast<double>(length));
        return edges[first + static_cast<std::size_t>(column)];
    }

    Kind kind(std::size_t pos) const {
        const std::uint32_t c = codePointAt(pos);
        if (c == ' ' || c == '\t')
            return Kind::Space;
        if (c < 0x80 &&
            std::string_view(".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").find(static_cast<char>(c)) !=
                std::string_view::npos)
            return Kind::Separator;
        return Kind::Word;
    }

    const XbmTextBuffer &buffer_;
    std::size_t columns_;
    int pageRows_;
};

} // namespace quiventa::testing
