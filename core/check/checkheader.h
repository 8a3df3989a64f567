// The check's reading of the lines before the data: the width, the lines
// the rules skip, and the lines that join the data's first entry.
#pragma once

#include "core/check/checkrecords.h"
#include "core/check/textlayout.h"
#include "core/xbm/xbmscanner.h"
#include "core/xlib/standardreading.h"

#include <optional>
#include <string_view>

namespace quiventa::checking {

// What the reading of the header needs to know.
struct HeaderContext {
    const xbm::Header &header;
    const TextLayout &layout;
    const Declarations &declared;
    const StandardReading &standard;
    // The file's bytes, whose own line break an edit that adds one writes.
    std::optional<std::string_view> fileBytes;
    bool firstEntryChanged; // the lines the first entry takes in change its byte
    // The line of the array declaration as the standard reader takes it
    // (0 when it takes none); the brace may stand on a later line.
    int declarationLine = 0;
};

// The header's findings: the width, the lines that are skipped, and the
// lines before the declaration that join the data. Returns where the
// first entry, which then holds those lines, ends (0 when there are none).
std::size_t readHeaderLines(const HeaderContext &c, int declaredWidth, RecordList &records);

} // namespace quiventa::checking
