// Places in a document as the Language Server Protocol counts them: a line
// from 0 (LF, CR LF and a lone CR each end one) and a character within it,
// counted in the code units of the encoding that the client and the server
// agreed on (UTF-8 bytes, or UTF-16 code units, the protocol's default).
// The document is held as UTF-8 bytes; these turn its byte offsets into
// positions and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa::lsp {

enum class PositionEncoding { Utf8, Utf16 };

struct Position {
    std::int64_t line = 0;
    std::int64_t character = 0;
    bool operator==(const Position &) const = default;
};

// Where each line of a text starts, in bytes.
class LineStarts {
public:
    LineStarts() = default;
    explicit LineStarts(std::string_view text);
    // A table counted elsewhere: the lines' starts in order, the first 0.
    explicit LineStarts(std::vector<std::size_t> starts) : starts_(std::move(starts)) {}

    std::size_t lines() const { return starts_.size(); }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // The end of the line's characters (before its line break).
    std::size_t end(std::string_view text, std::size_t line) const;
    // The line that holds `offset` (an offset inside a CR LF is on the line
    // it ends).
    std::size_t lineOf(std::size_t offset) const;

private:
    std::vector<std::size_t> starts_{0};
};

// The code units of `encoding` that the bytes of a part of one line take.
std::int64_t codeUnits(std::string_view lineBytes, PositionEncoding encoding);
// The byte offset in a part of one line of its character `character`
// (counted in code units) as offsetOfPosition() finds it: the part's end
// when it has fewer, the start of a character that the count ends inside.
std::size_t offsetOfCharacter(std::string_view lineBytes, std::int64_t character,
                              PositionEncoding encoding);

// The position of byte `offset` of `text` (offsets past the end count as
// the end; an offset inside a UTF-8 sequence counts as its start).
Position positionOfOffset(std::string_view text, const LineStarts &lines, std::size_t offset,
                          PositionEncoding encoding);

// The byte offset of a position. As the protocol says, a character past
// the line's end means the line's end, and a line past the last means the
// text's end; a position inside a character (a UTF-16 position between
// the two halves of a surrogate pair, a UTF-8 one inside a sequence) means
// the character's start. Negative values count as 0.
std::size_t offsetOfPosition(std::string_view text, const LineStarts &lines, Position position,
                             PositionEncoding encoding);

// The position of a line (from 1) and a byte column (from 1) of `text`, as
// quiventa-check gives its places; line 0 is the text's start.
Position positionOfLineColumn(std::string_view text, const LineStarts &lines, int line, int column,
                              PositionEncoding encoding);

} // namespace quiventa::lsp
