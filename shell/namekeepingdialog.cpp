/*
 * Accepting a name passes through up to three stages: the refused file is checked first, then a
 * name containing U+FFFD is resolved to the bytes of a real entry, and whatever is left goes to
 * Qt's own accept(). Returning early from accept() keeps the dialog open. A resolved name is kept
 * in chosen_, which chosenFile() prefers to Qt's selection.
 */
#include "namekeepingdialog.h"

#include "core/files/filename.h"
#include "core/files/shownname.h"
#include "shell/nativefilename.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <filesystem>
#include <system_error>

NameKeepingDialog::NameKeepingDialog(QWidget *parent, const QString &caption,
                                     const QString &directory)
    : QFileDialog(parent, caption, directory) {
    // The lookup needs the dialog's own name field, not a platform dialog.
    setOption(QFileDialog::DontUseNativeDialog);
}

QString NameKeepingDialog::chosenFile() const {
    if (!chosen_.isEmpty())
        return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

void NameKeepingDialog::refuseReplacing(const QString &path, const QString &message) {
    refusedPath_ = path;
    refusedMessage_ = message;
}

// Compares the files themselves, not their names, so a link to the refused file is caught as well.
// When the comparison fails, as for a name that does not exist yet, the answer is false and
// accepting goes on.
bool NameKeepingDialog::refused(const std::string &nativePath) {
    if (refusedPath_.isEmpty() || acceptMode() != AcceptSave)
        return false;
    std::error_code error;
    if (!std::filesystem::equivalent(
            std::filesystem::path(nativePath),
            std::filesystem::path(nativefilename::toNativeString(refusedPath_)), error) ||
        error)
        return false;
    QMessageBox box(QMessageBox::Warning, windowTitle(), refusedMessage_, QMessageBox::Ok, this);
    box.exec();
    return true;
}

void NameKeepingDialog::accept() {
    // An earlier resolved name must not outlive a new choice, because chosenFile() would return it
    // first.
    chosen_.clear();
    if (const QStringList typed = selectedFiles();
        typed.size() == 1 && refused(nativefilename::toNativeString(typed.constFirst())))
        return;
#if !defined(Q_OS_WIN) // Windows names are UTF-16: nothing is shown lossily
    // A file whose name is "caf", the byte 0xE9 and ".xbm" is shown with U+FFFD in place of that
    // byte, and only such names take this path.
    const QStringList files = selectedFiles();
    if (files.size() == 1 && files.constFirst().contains(QChar::ReplacementCharacter)) {
        const QString &shown = files.constFirst();
        const quiventa::ShownPath resolved = quiventa::resolveShownPath(
            std::u16string_view(reinterpret_cast<const char16_t *>(shown.utf16()),
                                static_cast<std::size_t>(shown.size())));
        using Outcome = quiventa::ShownPath::Outcome;
        if (resolved.outcome == Outcome::Ambiguous) {
            const QString folder = QDir::toNativeSeparators(
                nativefilename::fromNative(QByteArray::fromStdString(resolved.folder)));
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            tr("Several files in \"%1\" are shown as \"%2\": their names are not "
                               "UTF-8. Rename them so that they differ, then choose again.")
                                .arg(folder, QFileInfo(shown).fileName()),
                            QMessageBox::Ok, this);
            box.exec();
            return;
        }
        std::error_code error;
        const std::filesystem::file_status status =
            std::filesystem::status(std::filesystem::path(resolved.path), error);
        // A folder is Qt's to enter; a name that stands for nothing is a
        // new one (Save) or Qt's "not found" (Open).
        if (resolved.outcome == Outcome::Found && !std::filesystem::is_directory(status)) {
            // The check at the top saw the name with U+FFFD, which does not lead to this file, so
            // the resolved bytes are checked again.
            if (refused(resolved.path))
                return;
            // Qt's own check saw no such file, so asked nothing.
            if (acceptMode() == AcceptSave && std::filesystem::exists(status) &&
                !testOption(DontConfirmOverwrite)) {
                QMessageBox box(QMessageBox::Warning, windowTitle(),
                                tr("%1 already exists.\nDo you want to replace it?")
                                    .arg(QFileInfo(shown).fileName()),
                                QMessageBox::Yes | QMessageBox::No, this);
                box.setDefaultButton(QMessageBox::No);
                if (box.exec() != QMessageBox::Yes)
                    return;
            }
            // Keeps the odd byte as a lone surrogate, which toNative() can turn back into that
            // byte.
            chosen_ = nativefilename::fromNative(QByteArray::fromStdString(resolved.path));
            // Skips QFileDialog::accept(), which would look for the name as shown and not find it.
            QDialog::accept();
            return;
        }
    }
#endif
    QFileDialog::accept();
}
