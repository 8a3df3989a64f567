// The main window: a text box for the pasted XBM text, three buttons, and a
// client area that the image is painted straight onto.
//
// Around it, without changing it: opening a file (command line, drop,
// Ctrl+O), saving and copying the picture that "Draw Image" painted last,
// the check report, and the fixed text, all offered by the picture area's
// context menu.
#pragma once

#include "core/text/xbmtextbuffer.h"
#include "core/xbm/packeddigits.h"
#include "core/xbm/xbmreader.h"
#include "shell/openedfile.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quiventa {
struct CheckedText;
class WorkProgress;
} // namespace quiventa
class BackgroundWork;
class LatestWork;
class Canvas;
class CheckWindow;
class MemoryReturn;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TransientCover;
class XbmTextBox;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    Canvas &canvas() { return *canvas_; }
    // The text read by the last "Draw Image" (built when first read after
    // an edit of Text1), and its size without building it.
    std::string_view lastText() const { return pastedText.text(); }
    std::size_t lastTextSize() const { return pastedText.size(); }
    // The image that "Draw Image" decoded and painted last (empty before).
    quiventa::XbmDigits lastImage() const;
    // The picture area's context menu, with the window's actions.
    QMenu &pictureMenu() { return *pictureMenu_; }
    // Opens it at the picture area's corner, as the Menu key does.
    void showPictureMenu();

    // The file named on the command line, shown whatever the window manager
    // does: its text is put into Text1 at once (before the window first
    // shows), and its picture is drawn as soon as the window is exposed,
    // and again after each exposure until the first activation or the
    // user's first input. Should the first activation come after that and
    // its background cover the picture, it is drawn once more after it. A file that
    // cannot be read gives its message once the window is exposed. A large
    // file is read and decoded off the window's thread as openFile() reads
    // it, from the start, while the window is still being set up; what it
    // gives is shown once the window is exposed, or as soon as it is there
    // when the window was exposed first.
    void openStartFile(const QString &path);
    // Replaces Text1's text with the file's text as a paste of it reads,
    // then draws it as "Draw Image" does. A file that cannot be read, or
    // that is not XBM text, gives a message naming it and the reason (what
    // it is), and changes nothing. A large file
    // is read and decoded off the window's thread (see BackgroundWork): the
    // call then returns true at once and the text arrives later, unless
    // the work is cancelled; false when another long work still runs.
    bool openFile(const QString &path);

    // The long work of Check..., opening and saving, for tests.
    BackgroundWork &backgroundWork() { return *work_; }
    // What gives the memory of large texts back once they are let go.
    MemoryReturn &memoryReturn() { return *memoryReturn_; }

    // The picture area above the controls, where images are drawn, and
    // what assistive technology says of it: its name, and the size of the
    // image that the last "Draw Image" painted.
    QRect pictureArea() const;
    QString pictureAreaName() const;
    QString pictureAreaDescription() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    // The part of "Draw Image" after the text was read and decoded.
    void drawDecoded(quiventa::XbmDigits image);
    // A file's text and its decoding, made off the window's thread.
    struct OpenedText;
    void showOpened(const QString &path, OpenedText &&opened);
    // Reads and decodes a large file off the window's thread; `done` gets
    // what it read on the window's thread.
    bool readLargeFile(const QString &path, std::function<void(OpenedText &&)> done);
    // The large start file's reading, when it ended before the exposure.
    std::unique_ptr<OpenedText> heldStartFile_;
    QString heldStartPath_;
    bool exposedOnce_ = false;
    bool refusedWhileBusy() const;
    void onFocusWindowChanged(QWindow *window);
    void paintBackground();
    void onExposed();
    void drawStartFile();
    bool anyControlCanTakeFocus() const;

    void createActions();
    QAction *addAction(const char *name, const QString &text, const QKeySequence &shortcut,
                       void (frmMain::*slot)());
    void openWithDialog();
    void openContextMenuFromKeyboard();
    void saveImageAs();
    void copyImage();
    void showCheck();
    void selectInText(qulonglong offset, qulonglong length);
    void fixText();
    // While the Check window is open, an edit of Text1 moves its findings'
    // places and, after a pause in the edits, checks the text again off
    // the window's thread.
    void followEdit(qulonglong from, qulonglong removed, qulonglong inserted);
    void recheck();
    // A check of Text1 as it is now, for the Check window: the report's
    // name, the text checked, and the work, which runs on any thread.
    struct Checked {
        std::shared_ptr<const quiventa::CheckedText> checked;
        QString report;
    };
    struct CheckJob {
        QString name;
        std::shared_ptr<const std::string> text;
        std::function<Checked(const quiventa::WorkProgress &)> run;
    };
    CheckJob checkJob() const;
    void applyFindingEdit(qulonglong from, qulonglong to, const std::string &text);
    void showFileError(const QString &title, const QString &message);
    // Reads a small file into Text1 as a paste of it reads; the message
    // naming the file and the reason when it cannot, and then nothing has
    // changed.
    std::optional<QString> loadFile(const QString &path);

    // Which of the program's windows was the active one last; message
    // boxes and other transient windows do not count.
    enum class Form { None, Main, Other };

    Canvas *canvas_;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
    XbmTextBox *Text1;
    QLabel *Label1;

    // The text read by the last "Draw Image": the text box's own, which
    // the box's next edits do not copy (XbmTextSnapshot).
    XbmTextSnapshot pastedText;
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    Form lastActiveForm_ = Form::None;
    // Width and rows of the last image drawn; invalid before the first.
    QSize lastImageSize_;

    // What the last "Draw Image" decoded; kept so that Save and Copy can
    // paint the picture again off the screen. The screen never shows it.
    // Held as decoded only until the click is over, then packed into half
    // the room (the digits of a 13 MB text are 4 MB). Shared with a save
    // that runs off the window's thread meanwhile.
    std::shared_ptr<const quiventa::XbmDigits> lastImage_ =
        std::make_shared<const quiventa::XbmDigits>();
    std::shared_ptr<const quiventa::PackedDigits> packedImage_ =
        std::make_shared<const quiventa::PackedDigits>();
    QTimer *packTimer_;
    void packLastImage();
    // Whether a picture is kept, and the number of its digits.
    std::size_t lastImageDigits() const;
    // The kept picture decoded, wherever it is held now.
    std::shared_ptr<const quiventa::XbmDigits> keptImage() const;
    // The file opened last, and the command line's file's picture.
    OpenedFile opened_;
    // The program's own menus and dialogs over the window.
    TransientCover *transientCover_;
    QAction *openAction_;
    QAction *saveAction_;
    QAction *copyAction_;
    QAction *checkAction_;
    QAction *fixTextAction_;
    QMenu *pictureMenu_;
    std::unique_ptr<CheckWindow> checkWindow_;
    BackgroundWork *work_;
    QTimer *recheckTimer_;
    LatestWork *recheck_;
    MemoryReturn *memoryReturn_;
    // Text1's size at its last change, and that of the text the last
    // "Draw Image" read: a large one let go gives its memory back.
    std::size_t text1Bytes_ = 0;
    std::size_t drawnBytes_ = 0;
};
