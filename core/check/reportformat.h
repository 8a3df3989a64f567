// The check report as text for people (core/json/ writes it for programs).
#pragma once

#include "core/check/checkreport.h"

#include <string>

namespace quiventa {

// Several lines, each finding as "NAME:LINE:COLUMN: message", then the
// verdict; ends with a line break.
std::string formatReportText(const CheckReport &report);

} // namespace quiventa
