#include "checkedtext.h"

#include "core/xlib/standardreader.h"

namespace quiventa {

CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress) {
    CheckedText checked;
    checked.text = std::move(text);
    const std::string_view bytes = *checked.text;
    // The check paints the picture and walks every entry: it keeps both.
    checked.report =
        checkXbmText(std::move(name), bytes, readStandardXbm(bytes, progress.part(0.0, 0.5)),
                     progress.part(0.5, 1.0), {&checked.printed, &checked.entries});
    return checked;
}

} // namespace quiventa
