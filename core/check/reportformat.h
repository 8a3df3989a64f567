// The check report as text for people (core/json/ writes it for programs).
#pragma once

#include "core/check/checkreport.h"

#include <functional>
#include <string>

namespace quiventa {

// The language of a text report: the messages' templates (English when
// empty) and the words that mark a finding's severity. quiventa-check
// keeps "warning" and "note" in every language, as editors read them.
struct ReportLanguage {
    MessageLanguage messages;
    std::string warning = "warning";
    std::string note = "note";
    // Why a file could not be read (FileError::reasonWording), worded;
    // the English reason when empty.
    std::function<std::string(const TemplateText &)> fileReasons = {};
};

// One finding in the form compilers write and editors read:
// "NAME:LINE:COLUMN: warning: message" for what changes printed pixels,
// "note:" in place of "warning:" for what does not, and "NAME: warning:
// message" for the file as a whole. Ends with a line break.
std::string formatFindingLine(const std::string &name, const Finding &finding,
                              const ReportLanguage &language = {});

// The summary lines (indented), each finding's line, then the verdict;
// ends with a line break.
std::string formatReportText(const CheckReport &report, const ReportLanguage &language = {});

// The verdict and what follows it, as the report's last line has them
// ("prints differently ... (the edits above make it ...)").
// `fileReason`, when given, is said in place of the English reason of a
// file that cannot be read (the reason worded in the report's language).
std::string formatVerdict(const CheckReport &report, const MessageLanguage &language = {},
                          const std::string *fileReason = nullptr);

} // namespace quiventa
