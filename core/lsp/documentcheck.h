// The one place where the language server calls the check: a document's
// bytes (its text in UTF-8, as a save writes it) in, the report and the
// text the rules read out. The findings' lines, columns and edits are the
// bytes'. The map between the bytes and the text is made here too, so
// that the check's single entry point can replace all of this file.
#pragma once

#include "core/check/checkreport.h"
#include "core/work/workprogress.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quiventa::lsp {

struct DocumentCheck {
    // The bytes checked and the text the rules read from them.
    std::shared_ptr<const std::string> bytes;
    std::string_view text;
    // Where the text is when it is not the bytes themselves (on the heap,
    // so that the view stays valid as the check is moved).
    std::shared_ptr<const std::string> textStorage;
    CheckReport report;
};

// Checks the bytes; stops with WorkCancelled when `progress` is stopped.
DocumentCheck checkDocument(std::string name, std::shared_ptr<const std::string> bytes,
                            const WorkProgress &progress = WorkProgress::none());

// Where byte `offset` of the checked bytes lies in the rules' text.
std::size_t textOffsetOfByte(const DocumentCheck &check, std::size_t offset);
// Where offset `offset` of the rules' text lies in the checked bytes.
std::size_t byteOffsetOfText(const DocumentCheck &check, std::size_t offset);

} // namespace quiventa::lsp
