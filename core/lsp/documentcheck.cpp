#include "documentcheck.h"

#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <future>
#include <utility>
#include <vector>

namespace quiventa::lsp {

DocumentCheck checkDocument(std::string name, std::shared_ptr<const std::string> bytes,
                            const WorkProgress &progress) {
    DocumentCheck check;
    check.bytes = std::move(bytes);
    const std::string_view view = *check.bytes;
    // Xlib reads on a thread of its own while the rules read the text, as
    // quiventa-check has it read in a helper process.
    auto standard = std::async(std::launch::async,
                               [view, &progress] { return readStandardXbm(view, progress); });
    try {
        auto storage = std::make_shared<std::string>();
        check.text = textAsPastedView(view, *storage);
        check.textStorage = std::move(storage);
        progress.checkpoint(0, 1);
        TextCheck rules(std::move(name), check.text, progress, view);
        check.report = rules.finish(standard.get());
    } catch (...) {
        // The reading stops with the same stop request; it is waited for
        // before its bytes go.
        if (standard.valid())
            standard.wait();
        throw;
    }
    return check;
}

std::size_t textOffsetOfByte(const DocumentCheck &check, std::size_t offset) {
    // The text of the bytes before the offset is the text before it: the
    // text's changes (a byte-order mark dropped, a line break made CR LF,
    // an invalid byte made U+FFFD) each depend on those bytes alone, but
    // for a CR whose LF follows the offset, which gives CR LF either way.
    const std::string_view bytes = *check.bytes;
    return std::min(textAsPasted(bytes.substr(0, std::min(offset, bytes.size()))).size(),
                    check.text.size());
}

std::size_t byteOffsetOfText(const DocumentCheck &check, std::size_t offset) {
    std::vector<std::size_t> offsets{std::min(offset, check.text.size())};
    byteOffsetsOfText(*check.bytes, offsets);
    return offsets.front();
}

} // namespace quiventa::lsp
