#include "checkedtext.h"

#include "core/check/xbmcheck.h"

#include <algorithm>

namespace quiventa {

CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress, std::shared_ptr<const std::string> bytes) {
    CheckedText checked;
    checked.text = std::move(text);
    checked.bytes = bytes ? std::move(bytes) : checked.text;
    // The check paints the picture and walks every entry: it keeps both.
    checked.report = checkXbm(std::move(name), CheckInput{*checked.bytes, *checked.text}, progress,
                              {&checked.printed, &checked.entries});
    return checked;
}

std::optional<TextRange> placeOfFinding(const CheckedText &checked, const Finding &finding) {
    constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    std::size_t from = finding.textOffset;
    if (from == kWhole || from > checked.text->size())
        return std::nullopt;
    // From the place the finding names (its line and column) to the end of
    // its range and of its edits in the text, else of the entry there; an
    // edit or an entry may begin before the place, the selection does not.
    std::size_t to = finding.textEnd == kWhole ? from : std::max(from, finding.textEnd);
    to = std::min(to, checked.text->size());
    if (to > from)
        return TextRange{from, to - from};
    if (const auto entry = checked.entries.entryAt(from);
        entry && entry->offset + entry->length > from)
        return TextRange{from, entry->offset + entry->length - from};
    return TextRange{from, 0};
}

} // namespace quiventa
