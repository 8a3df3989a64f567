// Pasting into a text box as a user does: through the clipboard and the
// box's own paste path, as Ctrl+V does.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QString>

namespace quiventa::testing {

enum class PasteOver { WholeText, Nothing };

// Replaces the box's text by `text` (WholeText), or inserts it at the
// cursor (Nothing).
template <typename TextBox>
void pasteInto(TextBox *box, const QString &text, PasteOver replaced = PasteOver::WholeText) {
    if (replaced == PasteOver::WholeText)
        box->clear();
    QApplication::clipboard()->setText(text);
    box->paste();
}

} // namespace quiventa::testing
