// Qt's own file dialog (widget-based) that gives a chosen name as the bytes
// it is. Qt shows each byte of a name that is not UTF-8 as U+FFFD (and its
// list leaves such names out); a name typed or pasted in that form would
// name no file. Here such a name is looked up among its folder's entries:
// the one entry shown that way is taken (Open opens it; Save asks before
// replacing it, which Qt's own check cannot see); several shown alike are
// named in a message asking to rename them, and the dialog stays open.
// Save refuses a name of the file given to refuseReplacing (whatever name,
// link or not, leads to it) with that message, before any question
// whether to replace it; the dialog stays open for another name.
#pragma once

#include <QFileDialog>
#include <QString>

#include <string>

class NameKeepingDialog : public QFileDialog {
    Q_OBJECT
public:
    NameKeepingDialog(QWidget *parent, const QString &caption, const QString &directory);

    // The chosen file in the lossless form of nativefilename (empty when
    // none was chosen).
    QString chosenFile() const;

    // The file that Save must not replace, and the message that says why.
    void refuseReplacing(const QString &path, const QString &message);

    void accept() override;

private:
    // Whether `nativePath` is the refused file; if so, says so.
    bool refused(const std::string &nativePath);
    QString chosen_;
    QString refusedPath_;
    QString refusedMessage_;
};
