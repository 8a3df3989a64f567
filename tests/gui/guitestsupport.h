// Helpers shared by the window tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs `inspect` on the modal message box that `action` opens, then closes
// it with its OK button. Fails the test when no box appears.
inline bool withMessageBox(const std::function<void()> &action,
                           const std::function<void(QMessageBox *)> &inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        inspect(box);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    deadline.start(5000);
    action();
    return seen;
}

// A pixel as (r, g, b) for readable failure messages.
inline QString rgbText(QRgb p) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// Pastes text into a window's Text1 through the clipboard and the text
// box's own paste path, as Ctrl+V does.
template <typename TextBox> void pasteInto(TextBox *box, const QString &text) {
    box->clear();
    QApplication::clipboard()->setText(text);
    box->paste();
}

// A 16 x 2 image whose first pixel is black; enough to tell an image from
// the background.
inline const QString kSmallImage = "#define t_width 12\r\n#define t_height 2\r\n"
                                   "static unsigned char t_bits[] = {\r\n"
                                   "   0x01, 0x08,\r\n   0xab, 0x0f };";

inline constexpr QRgb kTopBand = 0xFF0000FF; // (0, 0, 255)
