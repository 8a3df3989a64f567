// What a hover over an entry of the data tells: what the printing product
// reads from the entry, what the standard reader reads from the same
// characters, and which pixels of the printed picture the entry paints.
#pragma once

#include "core/lsp/documentcheck.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quiventa::lsp {

struct EntryHover {
    // The entry's characters in the checked bytes: [begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;
    // Markdown.
    std::string text;
};

// The hover of the entry whose characters (up to its comma) hold byte
// `offset` of the checked bytes; nothing outside the data.
std::optional<EntryHover> entryHover(const DocumentCheck &check, std::size_t offset);

} // namespace quiventa::lsp
