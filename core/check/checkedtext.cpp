#include "checkedtext.h"

#include "core/picture/renderpicture.h"
#include "core/xlib/standardreader.h"

namespace quiventa {

CheckedText checkText(std::string name, std::shared_ptr<const std::string> text,
                      const WorkProgress &progress) {
    CheckedText checked;
    checked.text = std::move(text);
    const std::string_view bytes = *checked.text;
    checked.report =
        checkXbmText(std::move(name), bytes, readStandardXbm(bytes, progress.part(0.0, 0.4)),
                     progress.part(0.4, 0.8));
    checked.printed = renderXbmText(bytes);
    progress.checkpoint(9, 10);
    checked.entries = EntryIndex(bytes, progress.part(0.9, 1.0));
    return checked;
}

} // namespace quiventa
