/*
 * Words a message by translating its template first and filling in the arguments afterwards, so
 * the language function gets the text with its fields still in place. Arguments that are templates
 * themselves are worded first, by recursion with the same function. Inserted text is not scanned
 * again, so braces in an argument stay as they are.
 */
#include "messagetemplate.h"

namespace quiventa {

std::string fillTemplate(std::string_view text, const std::vector<std::string> &args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        // One digit only: "{10}" or an unclosed brace is copied as ordinary text.
        const bool field = close != std::string_view::npos && close > i + 1 && text[i + 1] >= '0' &&
                           text[i + 1] <= '9' && (close == i + 2 || text[i + 2] == ':');
        if (!field) {
            out += text[i];
            continue;
        }
        const auto n = static_cast<std::size_t>(text[i + 1] - '0');
        // A missing argument counts as empty text, which selects the second form below.
        const std::string &arg = n < args.size() ? args[n] : std::string();
        if (close == i + 2) {
            out += arg;
        } else {
            // "n:one|other"
            const std::string_view forms = text.substr(i + 3, close - i - 3);
            const std::size_t bar = forms.find('|');
            // "{0:file|files}" gives "file" for exactly "1", else "files"; without a bar both
            // cases give the whole text.
            out += arg == "1" ? forms.substr(0, bar)
                              : (bar == std::string_view::npos ? forms : forms.substr(bar + 1));
        }
        i = close;
    }
    return out;
}

std::string wordTemplateText(const TemplateText &text,
                             const std::function<std::string(const std::string &)> &language) {
    std::vector<std::string> args = text.args;
    for (const auto &[index, argument] : text.textArgs) {
        // Indexes skipped by the growth become empty arguments.
        if (index >= args.size())
            args.resize(index + 1);
        args[index] = wordTemplateText(argument, language);
    }
    return fillTemplate(language ? language(text.text) : text.text, args);
}

std::string TemplateText::english() const { return wordTemplateText(*this, {}); }

} // namespace quiventa
