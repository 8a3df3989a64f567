// The text box that takes the pasted XBM text (Text1).
//
// A plain-text editor, because it stays usable with pastes of many
// megabytes; pastes go straight through the cursor, which is markedly
// faster than the default path for large texts.
#pragma once

#include <QPlainTextEdit>

#include <string>

class XbmTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit XbmTextBox(QWidget *parent = nullptr);

    // The whole text as UTF-8 with every line break as CR LF, the form the
    // XBM reader expects.
    std::string textWithCrLf() const;
    // The same into `text`, reusing its storage: a large paste is read
    // again on every click.
    void readTextWithCrLf(std::string &text) const;

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
