#include "language.h"

#include <string>

#if QUIVENTA_HAVE_GETTEXT
#include <libintl.h>

#include <climits>
#include <clocale>
#include <unistd.h>
#else
// Without GNU gettext (there is none for mingw-w64) the report is
// English: each message as it is written.
namespace {
const char *dgettext(const char *, const char *message) { return message; }
} // namespace
#endif

namespace quiventa {
namespace {

constexpr const char *kDomain = "quiventa-check";

#if QUIVENTA_HAVE_GETTEXT
// The folder of the running program, from /proc; empty when unknown.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

#endif

std::string translated(Message message) { return ::dgettext(kDomain, messageTemplate(message)); }

// A text that a catalogue may hold, in the user's language: the program's
// own catalogue, else the C library's (the system's words, which the core
// keeps in English); as it is when neither holds it.
const char *lookedUp(const char *text) {
    if (!*text)
        return text;
    const char *own = ::dgettext(kDomain, text);
    return own != text ? own : ::dgettext("libc", text);
}

} // namespace

void setUpLanguage() {
#if QUIVENTA_HAVE_GETTEXT
    // The messages' category alone: the character classes and numbers the
    // program reads stay C's.
    std::setlocale(LC_MESSAGES, "");
    const std::string folder = programFolder();
    if (!folder.empty())
        ::bindtextdomain(kDomain, (folder + "/" QUIVENTA_LOCALE_FROM_PROGRAM).c_str());
    // The program writes UTF-8 whatever the locale's character set: its
    // own texts and the system's words, which the C library would give as
    // ASCII under the C locale's character classes.
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    ::bind_textdomain_codeset("libc", "UTF-8");
#endif
}

const ReportLanguage &reportLanguage() {
    static const ReportLanguage language{translated, "warning", "note",
                                         [](const TemplateText &text) { return worded(text); }};
    return language;
}

std::string cliText(const char *text, const std::vector<std::string> &args) {
    return fillTemplate(lookedUp(text), args);
}

std::string worded(const TemplateText &text) {
    return wordTemplateText(
        text, [](const std::string &english) { return std::string(lookedUp(english.c_str())); });
}

std::string worded(const Words &words) { return word(words, reportLanguage().messages); }

std::string fileErrorText(const FileError &error, const std::string *shownPath) {
    return cliText("Cannot open {0}: {1}",
                   {shownPath ? *shownPath : error.path,
                    error.reasonWording.text.empty() ? error.reason : worded(error.reasonWording)});
}

std::string writeErrorText(const WriteError &error) {
    return cliText("Cannot write {0}: {1}",
                   {error.path,
                    error.reasonWording.text.empty() ? error.reason : worded(error.reasonWording)});
}

std::string standardInputName() { return cliText("standard input"); }

} // namespace quiventa
