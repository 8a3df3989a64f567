// The check's wording: the records of the other phases as findings, at the
// file's lines and columns, from the one table of messages.
#pragma once

#include "core/check/checkrecords.h"
#include "core/check/textlayout.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quiventa::checking {

// Findings of one kind on consecutive lines, each a comma at a line's end,
// become one finding with a range of lines.
void mergeMissingCommas(const TextLayout &layout, RecordList &records);

// The records worded, at the file's lines and columns: every text offset
// they name is mapped to the file's bytes and then to its lines in one
// pass each.
std::vector<Finding> wordFindings(const RecordList &records, std::string_view text,
                                  std::optional<std::string_view> file);

} // namespace quiventa::checking
