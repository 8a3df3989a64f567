// Texts with arguments, written once in English and worded in any
// language: a template names its arguments as "{n}", and "{n:one|other}"
// is "one" when argument n is "1", "other" otherwise (English and German
// need no more plural forms). A translated template fills the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Marks a template for the translation tools without any of them being
// included: lupdate reads it as QT_TRANSLATE_NOOP (-tr-function-alias
// QT_TRANSLATE_NOOP+=QUIVENTA_NOOP), xgettext as a keyword whose second
// argument is the text (--keyword=QUIVENTA_NOOP:2). The program looks the
// text up under `context` (Qt) or as it stands (gettext).
#define QUIVENTA_NOOP(context, text) text

namespace quiventa {

// `text` with its arguments put in; an argument it names that is not
// given is empty.
std::string fillTemplate(std::string_view text, const std::vector<std::string> &args);

// A sentence kept as its English template and arguments, so that a front
// end can word it in its own language: `text` is marked with QUIVENTA_NOOP
// where it is written, or is the system's own words (systemErrorWords),
// which the C library's catalogue translates. An argument may be such a
// text itself (`textArgs`: the index of the argument it stands for, and
// the text), worded in the same language.
struct TemplateText {
    std::string text;
    std::vector<std::string> args = {};
    std::vector<std::pair<std::size_t, TemplateText>> textArgs = {};
    std::string english() const;
};

// The text with its arguments put in, each template looked up by
// `language` (English where it is empty) first.
std::string wordTemplateText(const TemplateText &text,
                             const std::function<std::string(const std::string &)> &language);

} // namespace quiventa
