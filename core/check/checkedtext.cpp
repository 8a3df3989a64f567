#include "checkedtext.h"

#include "core/xlib/standardreader.h"

#include <algorithm>

namespace quiventa {

CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress) {
    CheckedText checked;
    checked.text = std::move(text);
    const std::string_view bytes = *checked.text;
    // The check paints the picture and walks every entry: it keeps both.
    checked.report =
        checkXbmText(std::move(name), bytes, readStandardXbm(bytes, progress.part(0.0, 0.5)),
                     progress.part(0.5, 1.0), std::nullopt, {&checked.printed, &checked.entries});
    return checked;
}

std::optional<TextRange> placeOfFinding(const CheckedText &checked, const Finding &finding) {
    constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    std::size_t from = finding.textOffset;
    if (from == kWhole || from > checked.text->size())
        return std::nullopt;
    // From the place the finding names (its line and column; offsets in
    // the text: it was checked without a file) to the end of its range and
    // of its edits, else of the entry there; an edit or an entry may begin
    // before the place, the selection does not.
    std::size_t to = finding.textEnd == kWhole ? from : std::max(from, finding.textEnd);
    for (const Edit &edit : finding.edits)
        to = std::max(to, edit.end);
    to = std::min(to, checked.text->size());
    if (to > from)
        return TextRange{from, to - from};
    if (const auto entry = checked.entries.entryAt(from);
        entry && entry->offset + entry->length > from)
        return TextRange{from, entry->offset + entry->length - from};
    return TextRange{from, 0};
}

} // namespace quiventa
