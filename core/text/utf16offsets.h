// Offsets in Text1's text as Qt shows it (UTF-16 code units, one "\n" for
// each CR LF) for its stored bytes (UTF-8, CR LF), without walking the text.
//
// The text is cut into blocks of about kBlockBytes bytes whose sizes and
// UTF-16 counts are kept in two Fenwick trees: the block holding a byte
// (or a UTF-16 offset) is found in O(log blocks) and a query then counts
// within that one block. Blocks are counted lazily, from the start, as far
// as a query reaches. An edit recounts only the blocks it touches (and the
// inserted text): the blocks after it keep their counts, their prefix sums
// follow through the trees. So no query and no edit costs in proportion to
// the length of the text, except when an edit changes the number of blocks
// (text inserted beyond twice the block size, or many blocks emptied),
// which rebuilds the trees in one pass over the block list: a few
// microseconds for a text of 50 MB (800 blocks).
//
// A character is counted where its first byte lies: one unit for each byte
// that is not a UTF-8 continuation byte and not the CR of a line break,
// two for the first byte of a four-byte sequence. So a block's count
// depends only on its own bytes, whatever lies around them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quiventa {

class Utf16Offsets {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    // UTF-16 units of the bytes [from, to) of `text` by the rule above.
    static std::size_t unitsOf(std::string_view text, std::size_t from, std::size_t to);

    // The whole text was replaced by one of `size` bytes: nothing is counted.
    void reset(std::size_t size);
    // The bytes [from, from + removed) were replaced; `text` is the text
    // after the edit (what was inserted follows from its size).
    void replaced(std::string_view text, std::size_t from, std::size_t removed);

    // The UTF-16 units before byte `pos` of `text`.
    std::size_t unitsBefore(std::string_view text, std::size_t pos);
    // The character boundary (never inside a UTF-8 sequence nor between CR
    // and LF) with `units` UTF-16 units before it, or the first one after
    // when `units` falls inside a character; the text's end beyond it.
    std::size_t positionOf(std::string_view text, std::size_t units);

    // Bytes counted since this was made, to show what queries and edits cost.
    std::size_t countedBytes() const { return countedBytes_; }
    std::size_t blocks() const { return bytes_.size(); }

private:
    struct Found {
        std::size_t block; // blocks() when past the last
        std::size_t start; // its first byte
        std::size_t units; // units before it
    };
    // The last block whose start is at or before `bytes` (`byBytes`) or has
    // at most `units` before it: a descent of the trees.
    Found find(std::size_t value, bool byBytes) const;
    void countTo(std::string_view text, std::size_t pos);
    void countWhileUnitsAtMost(std::string_view text, std::size_t units);
    void append(std::size_t bytes, std::size_t units);
    void add(std::size_t block, std::ptrdiff_t bytes, std::ptrdiff_t units);
    void rebuild();
    std::size_t count(std::string_view text, std::size_t from, std::size_t to);

    std::size_t size_ = 0;
    // Bytes counted: the blocks cover [0, countedEnd_).
    std::size_t countedEnd_ = 0;
    std::size_t countedUnits_ = 0;
    std::size_t emptyBlocks_ = 0;
    std::vector<std::size_t> bytes_, units_;
    // Fenwick trees over bytes_ and units_, 1-based.
    std::vector<std::size_t> bytesTree_{0}, unitsTree_{0};
    std::size_t countedBytes_ = 0;
};

} // namespace quiventa
