/*
 * Checks a document's bytes and maps offsets between them and the text the rules read.
 * checkDocument keeps bytes, text and report together in one DocumentCheck; the two offset
 * functions take that result and work the mapping out from its bytes on each call.
 */
#include "documentcheck.h"

#include "core/check/xbmcheck.h"
#include "core/text/pastedtext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quiventa::lsp {

DocumentCheck checkDocument(std::string name, std::shared_ptr<const std::string> bytes,
                            const WorkProgress &progress) {
    DocumentCheck check;
    check.bytes = std::move(bytes);
    const std::string_view view = *check.bytes;
    auto storage = std::make_shared<std::string>();
    check.text = textAsPastedView(view, *storage);
    check.textStorage = std::move(storage);
    progress.checkpoint(0, 1);
    // The one check every caller makes, its edits checked before they are
    // offered.
    check.report = checkXbm(std::move(name), CheckInput{view, check.text}, progress);
    return check;
}

std::size_t textOffsetOfByte(const DocumentCheck &check, std::size_t offset) {
    const std::string_view bytes = *check.bytes;
    // Clamped on both sides: an offset past the bytes counts as their end, and the result never
    // exceeds the text's size.
    return std::min(TextOffsetsOfBytes(bytes).textOffset(std::min(offset, bytes.size())),
                    check.text.size());
}

std::size_t byteOffsetOfText(const DocumentCheck &check, std::size_t offset) {
    std::vector<std::size_t> offsets{std::min(offset, check.text.size())};
    byteOffsetsOfText(*check.bytes, offsets);
    return offsets.front();
}

} // namespace quiventa::lsp
