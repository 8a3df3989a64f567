// The check report as text for people and as JSON for programs.
#pragma once

#include "core/check/checkreport.h"

#include <string>

namespace quiventa {

// Several lines, each finding as "NAME:LINE:COLUMN: message", then the
// verdict; ends with a line break.
std::string formatReportText(const CheckReport &report);

// One JSON object on one line (no line break at the end); valid JSON
// whatever bytes the name and the findings hold (invalid UTF-8 becomes
// U+FFFD).
std::string formatReportJson(const CheckReport &report);

} // namespace quiventa
