/*
 * Gives the form in which a file name is shown, and finds the real bytes of a path given in that
 * form. resolveShownPath walks the path from left to right; the bytes found for the parts so far
 * are the folder in which the next part is looked up. A folder is read only for a part that holds
 * U+FFFD, and its entries are compared by turning each into its shown form.
 */
#include "shownname.h"

#include "filename.h"

#include <dirent.h>

#include <memory>

namespace quiventa {

std::u16string fileNameAsShown(std::string_view bytes) {
    // The lossless form marks each byte outside a well-formed sequence as
    // one lone surrogate U+DC80..U+DCFF; Qt shows that byte as U+FFFD.
    std::u16string name = fileNameToUtf16(bytes);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            ++i; // the first half of a pair, whose second half follows
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            name[i] = u'\uFFFD';
    }
    return name;
}

std::vector<std::string> entriesShownAs(const std::vector<std::string> &names,
                                        std::u16string_view shown) {
    std::vector<std::string> found;
    for (const std::string &name : names)
        if (fileNameAsShown(name) == shown)
            found.push_back(name);
    return found;
}

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    // The DIR is closed on every way out; nothing is closed when opendir gives null.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                   ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

ShownPath resolveShownPath(std::u16string_view shown) {
    ShownPath result;
    std::size_t start = 0;
    while (start <= shown.size()) {
        std::size_t end = shown.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = shown.size();
        const std::u16string_view part = shown.substr(start, end - start);
        std::string bytes = fileNameFromUtf16(part);
        if (part.find(u'\uFFFD') != std::u16string_view::npos) {
            // The folder so far, with its '/' ("/" for the root; "." when
            // a relative path starts here).
            const std::string folder = result.path.empty() ? std::string(".") : result.path;
            std::vector<std::string> found = entriesShownAs(folderEntries(folder), part);
            if (found.size() > 1) {
                result.outcome = ShownPath::Outcome::Ambiguous;
                // The path so far ends with '/', so "/tmp/" is reported as "/tmp", while the root
                // "/" stays as it is.
                result.folder = folder.size() > 1 && folder.back() == '/'
                                    ? folder.substr(0, folder.size() - 1)
                                    : folder;
                result.shared = std::move(found);
                result.path.clear();
                return result;
            }
            // An entry whose bytes are the given ones changes nothing, so it does not make the
            // outcome Found; a Found from an earlier part stays.
            if (found.size() == 1 && found.front() != bytes) {
                bytes = std::move(found.front());
                result.outcome = ShownPath::Outcome::Found;
            }
        }
        result.path += bytes;
        if (end == shown.size())
            break;
        // Added before the next lookup, so that for "/a" the empty first part makes the folder "/"
        // and not ".".
        result.path += '/';
        start = end + 1;
    }
    return result;
}

} // namespace quiventa
