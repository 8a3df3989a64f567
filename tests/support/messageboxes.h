// Message boxes during a test: what each one showed, and none left open to
// block the test.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

namespace quiventa::testing {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
};

// Runs `action` and records every modal message box that opens meanwhile,
// closing each with its `press` button (or rejecting it), so that an unexpected
// box fails the test instead of blocking it. A box that opens a moment
// after `action` returns (a mnemonic clicks its button later) is waited
// for until `atLeast` boxes have been seen, for at most five seconds.
QList<SeenBox> boxesShownBy(const std::function<void()> &action, int atLeast = 0,
                            QMessageBox::StandardButton press = QMessageBox::Ok);

} // namespace quiventa::testing
