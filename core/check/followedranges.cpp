#include "followedranges.h"

#include "core/text/pastedtext.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quiventa {

void followEdit(FollowedRange &range, std::size_t from, std::size_t removed, std::size_t inserted) {
    if (range.stale)
        return;
    if (from + removed <= range.offset && (removed > 0 || from <= range.offset)) {
        // Before it, or inserted at its start.
        range.offset = range.offset - removed + inserted;
        range.end = range.end - removed + inserted;
    } else if (from >= range.end) {
        // After it, or inserted at its end.
    } else {
        range.stale = true;
    }
}

std::optional<TextReplacement> replacementOfFinding(const CheckedText &checked,
                                                    const Finding &finding) {
    if (finding.edits.empty() || !checked.text || !checked.bytes)
        return std::nullopt;
    std::vector<Edit> edits = finding.edits;
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
    const std::string_view text = *checked.text;
    const std::string_view bytes = *checked.bytes;
    // The edits' places in the text: the bytes are the text itself unless
    // the text was checked by a file's own bytes.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    places.reserve(edits.size());
    if (checked.bytes == checked.text) {
        for (const Edit &e : edits)
            places.emplace_back(std::min(e.begin, text.size()), std::min(e.end, text.size()));
    } else {
        TextOffsetsOfBytes offsets(bytes);
        for (const Edit &e : edits) {
            const std::size_t begin = offsets.textOffset(std::min(e.begin, bytes.size()));
            places.emplace_back(begin, begin);
        }
        // The ends in a second walk: they may lie beyond the next edit's
        // start only for overlapping edits, which a finding does not have.
        TextOffsetsOfBytes endOffsets(bytes);
        for (std::size_t i = 0; i < edits.size(); ++i)
            places[i].second = std::max(
                places[i].first, endOffsets.textOffset(std::min(edits[i].end, bytes.size())));
    }
    TextReplacement replacement;
    replacement.range.offset = places.front().first;
    std::size_t at = replacement.range.offset;
    std::string piece;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const auto [begin, end] = places[i];
        if (begin < at)
            return std::nullopt; // overlapping edits: no single replacement
        replacement.text.append(text.substr(at, begin - at));
        // The edit's text as the box holds text (its line breaks CR LF).
        textAsPastedContinued(edits[i].text, piece);
        replacement.text.append(piece);
        at = end;
    }
    replacement.range.end = at;
    return replacement;
}

} // namespace quiventa
