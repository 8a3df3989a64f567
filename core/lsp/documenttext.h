// An open document's text as the language server keeps it: a sequence of
// pieces, each a range of an unchanging block of bytes (the text as it was
// opened or last checked, or the text of one edit), held in a balanced
// tree that shares its nodes between versions.
//
// An edit copies only the nodes on the paths to its two ends and the bytes
// it puts in, so it costs O(edit + log n) whatever the document's size, and
// a copy of the document (a version handed to the check) costs nothing and
// stays as it was while later edits are made. Each node also counts the
// line breaks of its subtree, so that lines are found by the same descent;
// the breaks of a block's bytes are found in the block's own line table.
//
// The check needs the bytes in one run: flattened() makes that run (and
// its line table, from the pieces' tables, without looking at the bytes)
// on the thread that asks for it - the check's - and gives it up when the
// work is stopped.
#pragma once

#include "core/lsp/lspposition.h"

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace quiventa::lsp {

// Bytes in one run with their line table.
struct FlatText {
    std::string bytes;
    LineStarts lines;
};

class DocumentText {
public:
    DocumentText() = default;
    // Takes the bytes over and counts their lines.
    explicit DocumentText(std::string bytes);
    // A run already flattened: shared, nothing copied or counted.
    explicit DocumentText(std::shared_ptr<const FlatText> flat);

    std::size_t size() const;
    // As LineStarts counts them: LF, CR LF and a lone CR each end a line.
    std::size_t lines() const;
    std::size_t lineStart(std::size_t line) const;
    // The end of the line's characters (before its break).
    std::size_t lineEnd(std::size_t line) const;
    // The line that holds `offset` (an offset inside a CR LF is on the
    // line it ends; offsets past the end are on the last line).
    std::size_t lineOf(std::size_t offset) const;
    // The byte at `offset` (< size()).
    char at(std::size_t offset) const;
    // A copy of the bytes [from, to), clamped to the text.
    std::string substr(std::size_t from, std::size_t to) const;
    // How many pieces the text is made of.
    std::size_t pieces() const;
    // The tree's height (for the tests: it stays near the log of the
    // pieces however the edits fall).
    std::size_t height() const;

    // Replaces the bytes [begin, end) (clamped) with `with`.
    void replace(std::size_t begin, std::size_t end, std::string_view with);

    // The bytes in one run with their line table; nullptr when `stop` is
    // requested before it is made. A text of one whole block gives that
    // block itself.
    std::shared_ptr<const FlatText> flattened(std::stop_token stop = {}) const;

    // Positions as lspposition.h gives them for the flattened text, each
    // costing O(log n) and the length of the line it is on.
    Position positionOf(std::size_t offset, PositionEncoding encoding) const;
    std::size_t offsetOf(Position position, PositionEncoding encoding) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

} // namespace quiventa::lsp
