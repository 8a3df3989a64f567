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

} // namespace

void setUpLanguage() {
#if QUIVENTA_HAVE_GETTEXT
    // The messages' category alone: the character classes and numbers the
    // program reads stay C's.
    std::setlocale(LC_MESSAGES, "");
    const std::string folder = programFolder();
    if (!folder.empty())
        ::bindtextdomain(kDomain, (folder + "/" QUIVENTA_LOCALE_FROM_PROGRAM).c_str());
    // The program writes UTF-8 whatever the locale's character set.
    ::bind_textdomain_codeset(kDomain, "UTF-8");
#endif
}

const ReportLanguage &reportLanguage() {
    static const ReportLanguage language{translated, "warning", "note"};
    return language;
}

} // namespace quiventa
