// Lines and positions of a text as the printing product cuts it (at CR LF
// only), and the declarations a standard reader looks for.
#pragma once

#include "core/memory/readpages.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa {

// The layout keeps the start of every kStride-th line and finds the lines
// between from there, so that it holds little beside a large text; a line
// asked for after the one before it is found from that one.
class TextLayout {
public:
    // `pages` hears of the text's pages as the lines are counted.
    explicit TextLayout(std::string_view text, const memory::ReadPages *pages = nullptr);

    int lineCount() const { return lineCount_; }
    // Line n (from 1) without its CR LF; empty past the last line.
    std::string_view line(int n) const;
    // Where line n (from 1 to lineCount()) starts.
    std::size_t lineStart(int n) const;
    // Line and column (both from 1, the column in bytes) of an offset.
    std::pair<int, int> position(std::size_t offset) const;

private:
    static constexpr int kStride = 64;
    std::string_view text_;
    std::vector<std::size_t> starts_; // of lines 1, 1 + kStride, ...
    int lineCount_ = 0;
    mutable int cachedLine_ = 0;
    mutable std::size_t cachedStart_ = 0;
};

// VALUE of "#define NAME VALUE" (blanks before and between) with NAME
// ending in `suffix`, or -1.
int definedValue(std::string_view line, std::string_view suffix);

struct Declarations {
    // From "#define NAME_width N" and "#define NAME_height N" before the
    // array; -1 when missing.
    int width = -1;
    int height = -1;
    // The line of the array's opening brace, 0 when there is none.
    int braceLine = 0;
};

Declarations findDeclarations(std::string_view text, const TextLayout &layout);

} // namespace quiventa
