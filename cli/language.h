// quiventa-check in the user's language, as GNU gettext decides it from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG: its help, its command-line and
// file errors, the notes of --fix, and the report's summary, findings and
// verdict. "warning" and "note" stay English, so that editors read the
// lines in every language; the JSON and the language server stay
// English.
#pragma once

#include "core/check/reportformat.h"
#include "core/files/safewriter.h"
#include "core/text/messagetemplate.h"
#include "core/text/textfile.h"

#include <string>
#include <vector>

namespace quiventa {

// Sets the messages' locale and finds the program's catalogue: under the
// installed locale folder, found from the program's own place (in the
// build tree the build puts the catalogue at the same place).
void setUpLanguage();

// The text report's language.
const ReportLanguage &reportLanguage();

// One of the program's own texts in the user's language, its arguments
// ("{0}", "{0:one|other}", see core/text/messagetemplate.h) put in.
// `text` is the English template, written at the call itself: xgettext
// finds every text the program says by this function's name
// (--keyword=cliText:1, translations/check-gettext.py).
std::string cliText(const char *text, const std::vector<std::string> &args = {});

// A text of the core's (QUIVENTA_NOOP) or the system's words, worded.
std::string worded(const TemplateText &text);
// Words of the check's message table, worded.
std::string worded(const Words &words);

// "Cannot open PATH: REASON" and "Cannot write PATH: REASON", worded;
// `shownPath` in place of the error's own path where given (standard
// input by its name in the user's language).
std::string fileErrorText(const FileError &error, const std::string *shownPath = nullptr);
std::string writeErrorText(const WriteError &error);

// "standard input", worded.
std::string standardInputName();

} // namespace quiventa
