// What both systems' mappings share: opening, the reading where a file
// cannot be mapped, and the text made of the bytes.
#include "mappedfile.h"

#include "core/text/pastedtext.h"

namespace quiventa {

void MappedFile::close() {
    unmap();
    file_.reset();
}

bool MappedFile::changedSinceOpened() const {
    if (!file_ || file_->descriptor < 0)
        return false;
    return changedSince(file_->descriptor, file_->stamp, path_);
}

std::optional<FileError> MappedFile::open(const std::string &path) {
    close();
    path_ = path;
    file_.emplace(openRegularFile(path));
    if (file_->error) {
        std::optional<FileError> error = std::move(file_->error);
        file_.reset();
        return error;
    }
    // Mapped, not read: the page cache's pages are used as they are, with
    // no copy; the file is read once, from its start.
    if (map())
        return std::nullopt;
    // A file that reports no size (those of /proc) may hold bytes all the
    // same, and some file systems cannot map: the same descriptor is read
    // to its end instead.
    FileRead read = readOpenedBytes(file_->descriptor, path);
    if (read.error)
        return read.error;
    fallback_.assign(read.bytes.view());
    data_ = fallback_.data();
    size_ = fallback_.size();
    return std::nullopt;
}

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
