// The window that Check... opens: the check report of the text in Text1,
// read-only, beside the main window and modeless, so that both stay usable.
//
// It is not one of the program's forms: coming back from it to the main
// window is no activation and does not repaint the main window, like
// coming back from a message box.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class CheckWindow : public QDialog {
    Q_OBJECT
public:
    CheckWindow();

    // Shows `report` under `title`; a hidden window is placed beside
    // `mainWindow` first, an open one keeps its place and comes to the front.
    void showReport(const QString &title, const QString &report, const QWidget &mainWindow);

    QString reportText() const;

private:
    void placeBeside(const QWidget &mainWindow);

    QPlainTextEdit *report_;
};
