#include "checkedtext.h"

#include "core/picture/renderpicture.h"
#include "core/xlib/standardreader.h"

namespace quiventa {

CheckedText checkText(std::string name, std::shared_ptr<const std::string> text) {
    CheckedText checked;
    checked.text = std::move(text);
    const std::string_view bytes = *checked.text;
    checked.report = checkXbmText(std::move(name), bytes, readStandardXbm(bytes));
    checked.printed = renderXbmText(bytes);
    checked.entries = EntryIndex(bytes);
    return checked;
}

} // namespace quiventa
