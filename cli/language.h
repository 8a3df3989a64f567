// quiventa-check in the user's language, as GNU gettext decides it from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG: the report's summary, findings
// and verdict. "warning" and "note" stay English, so that editors read
// the lines in every language; the JSON and the language server stay
// English.
#pragma once

#include "core/check/reportformat.h"

namespace quiventa {

// Sets the messages' locale and finds the program's catalogue: under the
// installed locale folder, found from the program's own place (in the
// build tree the build puts the catalogue at the same place).
void setUpLanguage();

// The text report's language.
const ReportLanguage &reportLanguage();

} // namespace quiventa
