// The check report as JSON for programs, written with nlohmann-json: a
// library of its own, so that only what writes JSON needs it.
#pragma once

#include "core/check/checkreport.h"

#include <string>

namespace quiventa {

// One JSON object on one line (no line break at the end); valid JSON
// whatever bytes the name and the findings hold (invalid UTF-8 becomes
// U+FFFD).
std::string formatReportJson(const CheckReport &report);

} // namespace quiventa
