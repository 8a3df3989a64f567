// What both systems' mappings share: the text made of the bytes.
#include "mappedfile.h"

#include "core/text/pastedtext.h"

namespace quiventa {

std::string_view MappedFile::text(std::string &storage) {
    const std::string_view all = bytes();
    if (isOwnText(all))
        return all;
    // Pieces cut after a line feed, where the text of the rest continues
    // that of the bytes before (see textAsPastedContinued).
    constexpr std::size_t kPiece = 1 << 20;
    storage.clear();
    storage.reserve(all.size() + all.size() / 8);
    std::string piece;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t cut = all.size();
        if (all.size() - at > kPiece) {
            const std::size_t feed = all.find('\n', at + kPiece);
            if (feed != std::string_view::npos)
                cut = feed + 1;
        }
        const std::string_view part = all.substr(at, cut - at);
        if (at == 0)
            textAsPasted(part, piece);
        else
            textAsPastedContinued(part, piece);
        storage += piece;
        at = cut;
        releaseReadPages(at);
    }
    return storage;
}

} // namespace quiventa
