// Lines and columns of a file as an editor counts them: LF, CR LF and a
// lone CR each end a line (U+2028 and the other breaks that the text box
// makes are ordinary characters there), the column in bytes from 1.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quiventa {

struct FilePosition {
    int line = 1;   // from 1
    int column = 1; // from 1, in bytes of the line
    std::size_t lineStart = 0;
};

// The positions of `offsets` (sorted, ascending; byte offsets into
// `bytes`) in one pass over the bytes. An offset inside a CR LF is on the
// line that the CR LF ends.
std::vector<FilePosition> filePositions(std::string_view bytes,
                                        const std::vector<std::size_t> &offsets);

} // namespace quiventa
