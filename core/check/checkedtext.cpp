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
    // The finding's place and its edits (offsets in the text: it was
    // checked without a file).
    std::size_t to = finding.textEnd == kWhole ? from : std::max(from, finding.textEnd);
    for (const Edit &edit : finding.edits) {
        from = std::min(from, edit.begin);
        to = std::max(to, edit.end);
    }
    to = std::min(to, checked.text->size());
    if (to > from)
        return TextRange{from, to - from};
    if (const auto entry = checked.entries.entryAt(from))
        return TextRange{entry->offset, entry->length};
    return TextRange{from, 0};
}

} // namespace quiventa
