// The check report as text for people (core/json/ writes it for programs).
#pragma once

#include "core/check/checkreport.h"

#include <string>

namespace quiventa {

// One finding in the form compilers write and editors read:
// "NAME:LINE:COLUMN: warning: message" for what changes printed pixels,
// "note:" in place of "warning:" for what does not, and "NAME: warning:
// message" for the file as a whole. Ends with a line break.
std::string formatFindingLine(const std::string &name, const Finding &finding);

// The summary lines (indented), each finding's line, then the verdict;
// ends with a line break.
std::string formatReportText(const CheckReport &report);

} // namespace quiventa
