#include "language.h"

#include <libintl.h>

#include <climits>
#include <clocale>
#include <string>
#include <unistd.h>

namespace quiventa {
namespace {

constexpr const char *kDomain = "quiventa-check";

// The folder of the running program, from /proc; empty when unknown.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

std::string translated(Message message) { return ::dgettext(kDomain, messageTemplate(message)); }

} // namespace

void setUpLanguage() {
    // The messages' category alone: the character classes and numbers the
    // program reads stay C's.
    std::setlocale(LC_MESSAGES, "");
    const std::string folder = programFolder();
    if (!folder.empty())
        ::bindtextdomain(kDomain, (folder + "/" QUIVENTA_LOCALE_FROM_PROGRAM).c_str());
    // The program writes UTF-8 whatever the locale's character set.
    ::bind_textdomain_codeset(kDomain, "UTF-8");
}

const ReportLanguage &reportLanguage() {
    static const ReportLanguage language{translated, "warning", "note"};
    return language;
}

} // namespace quiventa
