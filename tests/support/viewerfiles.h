// What the tests of opening, saving and checking files share: sample files,
// a window that draws a pasted text for comparison, drops, and file dialogs.
#pragma once

#include "shell/canvas.h"
#include "shell/checkwindow.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/messageboxes.h"
#include "tests/support/paste.h"
#include "tests/support/programwindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace viewertest {

// Samples named for what they show, as raw file bytes.
struct Sample {
    const char *name;
    QByteArray bytes;
};

inline QList<Sample> samples() {
    return {
        {"crlf-worked-example", "#define t_width 12\r\n#define t_height 2\r\n"
                                "static unsigned char t_bits[] = {\r\n"
                                "   0x01, 0x08,\r\n   0xab, 0x0f };"},
        // LF line breaks, as XBM files are usually written, with a hot spot.
        {"lf-with-hot-spot", "#define h_width 16\n#define h_height 3\n#define h_x_hot 1\n"
                             "#define h_y_hot 1\nstatic unsigned char h_bits[] = {\n"
                             "   0xff, 0x01, 0x80, 0x55, 0xaa, 0x3c};\n"},
        // A lone CR, a UTF-8 byte-order mark and bytes that are not UTF-8.
        {"bom-lone-cr-latin1", "\xEF\xBB\xBF#define b_width 8\r#define b_height 2\n"
                               "static char b_bits[] = {\n0x0f, \xE9 0xf0,\n0x81 };"},
        // Wider than the window: the picture holds more than it shows.
        {"wider-than-window", QByteArray("#define w_width 600\n#define w_height 2\n{\n") +
                                  QByteArray("0x0f, ").repeated(150) + "};\n"},
    };
}

inline QString writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

using quiventa::testing::text1;

// A main window of its own, shown and exposed.
inline std::unique_ptr<frmMain> shownWindow(const std::function<void(frmMain &)> &beforeShow = {}) {
    return quiventa::testing::shownMainWindow(beforeShow);
}

// Where a drag over Text1 is delivered.
inline QWidget *dropTarget(frmMain &window) { return text1(window); }
inline QAction *action(frmMain &window, const char *name) {
    return window.findChild<QAction *>(name);
}

// The Check window that is shown, or null.
inline CheckWindow *shownCheckWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<CheckWindow *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// Closes every Check window, shown or not, so that the next test starts
// without one.
inline void closeCheckWindows() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CheckWindow *>(w))
            w->close();
}

// What a fresh window shows after the bytes are pasted through the
// clipboard and "Draw Image" is pressed: the reference for every way of
// opening a file.
struct Pasted {
    QImage canvas;
    std::string text;
};
inline Pasted pasteAndDraw(const QByteArray &bytes) {
    auto window = shownWindow();
    XbmTextBox *box = text1(*window);
    quiventa::testing::pasteInto(box, QString::fromUtf8(bytes));
    quiventa::testing::button(*window, "Command1")->click();
    return {window->canvas().image(), box->textWithCrLf()};
}

// A drop as a file manager makes it: the file's URL, and the URL as text.
inline std::unique_ptr<QMimeData> fileDrag(const QString &path) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(QUrl::fromLocalFile(path).toString());
    return data;
}

// Enter, move and drop at `pos` of `target`, as a drag delivers them.
// Returns whether the drop was accepted.
inline bool dragAndDrop(QWidget *target, QPoint pos, const QMimeData *data) {
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Types `path` into a file dialog's name field and presses its button, as
// a user does. (selectFile() leaves the field alone while it has the focus,
// which it has once the dialog is active.)
inline void typeFileName(QFileDialog *dialog, const QString &path) {
    auto *field = dialog->findChild<QLineEdit *>("fileNameEdit");
    QVERIFY(field);
    field->setText(path);
    // The dialog's own checks of the name run, as for its button.
    static_cast<QDialog *>(dialog)->accept();
}

// Runs `action`, waits until a modal widget of type T is open (opened by
// the action itself or by what the event loop runs after it), hands it to
// `handle`, which must close it. False when none opened within 5 s. For
// the file dialogs; message boxes go through boxesShownBy.
template <typename T>
bool withModal(const std::function<void()> &action, const std::function<void(T *)> &handle) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal || seen)
            return;
        seen = true;
        handle(modal);
        // A handler that returned early (a failed check) must not leave the
        // window open: the action would never return.
        QTimer::singleShot(0, modal, [modal] {
            if (modal->isVisible())
                modal->reject();
        });
    });
    poll.start();
    action();
    return QTest::qWaitFor([&] { return seen; }, 5000);
}

} // namespace viewertest
