// Lines and positions of a text as the printing product cuts it (at CR LF
// only), and the declarations a standard reader looks for.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa {

class TextLayout {
public:
    explicit TextLayout(std::string_view text);

    int lineCount() const { return static_cast<int>(starts_.size()); }
    // Line n (from 1) without its CR LF; empty past the last line.
    std::string_view line(int n) const;
    std::size_t lineStart(int n) const { return starts_[static_cast<std::size_t>(n - 1)]; }
    // Line and column (both from 1, the column in bytes) of an offset.
    std::pair<int, int> position(std::size_t offset) const;

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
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
