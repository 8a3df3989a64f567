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
    // The text checked; the index and the findings' text offsets refer to
    // it. The bytes it stands for (the file opened, while the text is as
    // it read), which the findings' lines, columns and edits refer to; the
    // text itself for a text typed or pasted.
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const std::string> bytes;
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

// Checks `text` (as textAsPasted gives it) as the bytes `bytes` (the
// text itself when null) through the one check (checkXbm); stops with
// WorkCancelled when asked to.
CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress = WorkProgress::none(),
                      std::shared_ptr<const std::string> bytes = nullptr);

} // namespace quiventa
