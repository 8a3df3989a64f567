// A text with everything that a view of its check shows: the report, the
// picture the printing product prints (the standard reader's is in the
// report), and the index from pixels to the entries that painted them.
#pragma once

#include "core/check/checkreport.h"
#include "core/check/entryindex.h"
#include "core/picture/picture.h"
#include "core/work/workprogress.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quiventa {

struct CheckedText {
    // The text checked; the index and the findings' offsets refer to it.
    std::shared_ptr<const std::string> text;
    CheckReport report;
    Picture printed;
    EntryIndex entries;
};

// The range of the checked text that shows a finding: its place and its
// edits, or else the entry at its place; nothing for a finding about the
// whole text or about what the standard reader read (whose place is not
// one in the text).
struct TextRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::optional<TextRange> placeOfFinding(const CheckedText &checked, const Finding &finding);

// Checks `text` (as textAsPasted gives it) against the standard reader's
// reading of the same bytes; stops with WorkCancelled when asked to.
CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress = WorkProgress::none());

} // namespace quiventa
