// Places in a checked text followed through the edits made to the text
// since its check, so that a view of the check can still point into the
// text as it is now until the next check comes; and a finding's edits as
// one replacement of the checked text.
#pragma once

#include "core/check/checkedtext.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quiventa {

// A range [offset, end) of a text. Stale once an edit has touched it:
// its bytes are no longer those the check saw.
struct FollowedRange {
    std::size_t offset = 0;
    std::size_t end = 0;
    bool stale = false;
};

// Moves `range` by the edit that replaced the `removed` bytes at `from`
// with `inserted` bytes: an edit wholly before it (or an insertion at its
// start) shifts it, one wholly after it (or an insertion at its end)
// leaves it, any other makes it stale.
void followEdit(FollowedRange &range, std::size_t from, std::size_t removed, std::size_t inserted);

// A finding's edits as one replacement of the checked text: the range
// [offset, end) of checked.text from the first edit's start to the last
// one's end, and the text (in the checked text's own form, CR LF line
// breaks) that replaces it. Edits of the file's bytes are mapped to the
// text. Nothing for a finding without edits.
struct TextReplacement {
    FollowedRange range;
    std::string text;
};
std::optional<TextReplacement> replacementOfFinding(const CheckedText &checked,
                                                    const Finding &finding);

} // namespace quiventa
