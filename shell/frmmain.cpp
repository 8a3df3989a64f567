#include "frmmain.h"

#include "core/check/checkedtext.h"
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/programidentity.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "core/text/xbmtextbuffer.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "shell/backgroundwork.h"
#include "shell/canvas.h"
#include "shell/checkwindow.h"
#include "shell/droppedfile.h"
#include "shell/fileerrortext.h"
#include "shell/frmabout.h"
#include "shell/latestwork.h"
#include "shell/memoryreturn.h"
#include "shell/namekeepingdialog.h"
#include "shell/nativefilename.h"
#include "shell/pictureexport.h"
#include "shell/programicon.h"
#include "shell/programwindow.h"
#include "shell/textfix.h"
#include "shell/transientcover.h"
#include "shell/xbmfilefilter.h"
#include "shell/xbmtextbox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// What a file's text (in Text1's form) is, by its first bytes.
quiventa::FileContent contentOfText(std::string_view text) {
    return quiventa::contentOf(text.substr(0, quiventa::kXbmHeadBytes));
}

// Layout at 15 twips per pixel: client area 6825 x 5775 twips.
constexpr QSize kClientSize(455, 385);
// How long the edits of Text1 pause before the open Check window checks it
// again: long enough not to check between the keys of a word.
constexpr int kRecheckDelayMs = 300;
// The picture drawn is packed this long after the click, once it is on
// the screen and the window has nothing else to do.
constexpr int kPackDelayMs = 200;
static_assert(kPackDelayMs < MemoryReturn::kQuietMs);

// The busy pointer while a text is read in or checked on the window's
// thread (texts too small for BackgroundWork).
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmMain::frmMain(QWidget *parent) : QWidget(parent) {
    setObjectName("frmMain");
    programwindow::markAsProgramWindow(this);
    setWindowTitle(quiventa::kApplicationTitle);
    setWindowIcon(programicon::icon());
    resize(kClientSize);
    setFocusPolicy(Qt::NoFocus);
    canvas_ = new Canvas(this);

    // Created in the window's own order; the tab order is set below.
    Command3 = makeButton(this, "Command3", tr("About"), QRect(264, 344, 121, 33));
    Command2 = makeButton(this, "Command2", tr("Clear Textbox"), QRect(136, 344, 121, 33));
    Text1 = new XbmTextBox(this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(8, 232, 441, 105);
    Command1 = makeButton(this, "Command1", tr("Draw Image"), QRect(8, 344, 121, 33));
    Label1 = new QLabel(tr("Paste XBM file here:"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 208, 169, 17);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, labelPalette.color(QPalette::HighlightedText));
    Label1->setPalette(labelPalette);
    // A screen reader names the text box by its caption label.
    Label1->setBuddy(Text1);

    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Command2);
    setTabOrder(Command2, Command3);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmMain::onFocusWindowChanged);

    // Paint: the window system exposes the window. The program's own
    // menus, dialogs and progress windows only uncover what they covered,
    // with the picture, which the framebuffer still holds.
    transientCover_ = new TransientCover(this);
    canvas_->setPaintHandler([this] {
        if (transientCover_->explainsExposure())
            update();
        else
            paintBackground();
        onExposed();
    });

    work_ = new BackgroundWork(this);
    // After the handlers: a large text, picture or check result let go
    // (replaced, cleared, undone, cancelled) gives its memory back.
    memoryReturn_ = new MemoryReturn(this);
    connect(Text1, &XbmTextBox::textChanged, memoryReturn_, [this] {
        const std::size_t bytes = Text1->textView().size();
        memoryReturn_->textChanged(std::exchange(text1Bytes_, bytes), bytes);
    });
    connect(Command1, &QPushButton::clicked, memoryReturn_, [this] {
        const std::size_t bytes = pastedText.size();
        memoryReturn_->textChanged(std::exchange(drawnBytes_, bytes), bytes);
    });
    connect(work_, &BackgroundWork::finished, memoryReturn_, &MemoryReturn::soon);
    connect(work_, &BackgroundWork::cancelled, memoryReturn_, &MemoryReturn::soon);
    createActions();
    // Files dropped on the window or on Text1 are opened; Text1 still
    // inserts dropped text itself.
    setAcceptDrops(true);
    Text1->installEventFilter(this);
    // Any change after a file was opened makes the text the box's own.
    connect(Text1, &XbmTextBox::textChanged, this, [this] { opened_.edited(); });
    recheckTimer_ = new QTimer(this);
    recheckTimer_->setObjectName("recheckTimer");
    recheckTimer_->setSingleShot(true);
    recheckTimer_->setInterval(kRecheckDelayMs);
    connect(recheckTimer_, &QTimer::timeout, this, &frmMain::recheck);
    recheck_ = new LatestWork(this);
    recheck_->setObjectName("recheckWork");
    connect(Text1, &XbmTextBox::textEdited, this, &frmMain::followEdit);

    packTimer_ = new QTimer(this);
    packTimer_->setSingleShot(true);
    packTimer_->setInterval(kPackDelayMs);
    connect(packTimer_, &QTimer::timeout, this, &frmMain::packLastImage);

    // Initialize: the window object exists, before it is shown.
    paintBackground();
}

frmMain::~frmMain() = default;

void frmMain::Command1_Click() {
    pastedText = Text1->textSnapshot(); // the box's own text, not a copy
    if (pastedText.empty()) {
        QMessageBox box(QMessageBox::Critical, tr("Missing XBM File"),
                        tr("Please paste the XBM file into textbox!"), QMessageBox::Ok, this);
        box.exec();
        Text1->setFocus();
        return;
    }
    // Decode everything before anything on the window changes. The last
    // image is let go first, so that a large one is never held twice.
    lastImage_ = std::make_shared<const quiventa::XbmDigits>();
    packedImage_ = std::make_shared<const quiventa::PackedDigits>();
    // Read where the box holds it: the same text, unchanged since.
    drawDecoded(quiventa::parseXbmText(Text1->textView()));
}

void frmMain::drawDecoded(quiventa::XbmDigits image) {
    canvas_->usePixels();
    penX = 0;
    penY = 0;
    quiventa::drawDigits(image, *canvas_, penX, penY);

    // The rows painted: every full row moves the pen down, a last partial
    // row leaves it to the right.
    lastImageSize_ = QSize(image.width, penY + (penX > 0 ? 1 : 0));
    // Kept for Save and Copy; a move, so the click costs nothing more. It
    // is packed once the click is over.
    lastImage_ = std::make_shared<const quiventa::XbmDigits>(std::move(image));
    packedImage_ = std::make_shared<const quiventa::PackedDigits>();
    packTimer_->start();
    // Every digit paints four pixels, so any digit gives a picture.
    const bool painted = !lastImage_->digits.empty();
    saveAction_->setEnabled(painted);
    copyAction_->setEnabled(painted);
    QAccessibleEvent described(canvas_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void frmMain::packLastImage() {
    if (lastImage_->digits.empty())
        return;
    packedImage_ =
        std::make_shared<const quiventa::PackedDigits>(quiventa::packDigits(*lastImage_));
    // The digits let go here are given back with the click's own return
    // of memory, which comes later (kPackDelayMs < MemoryReturn::kQuietMs).
    lastImage_ = std::make_shared<const quiventa::XbmDigits>();
}

std::size_t frmMain::lastImageDigits() const {
    return lastImage_->digits.empty() ? packedImage_->digitCount() : lastImage_->digits.size();
}

std::shared_ptr<const quiventa::XbmDigits> frmMain::keptImage() const {
    if (!lastImage_->digits.empty() || packedImage_->empty())
        return lastImage_;
    return std::make_shared<const quiventa::XbmDigits>(quiventa::unpackDigits(*packedImage_));
}

quiventa::XbmDigits frmMain::lastImage() const { return *keptImage(); }

QRect frmMain::pictureArea() const { return QRect(0, 0, width(), Label1->y()); }

QString frmMain::pictureAreaName() const { return tr("Picture area"); }

QString frmMain::pictureAreaDescription() const {
    if (!lastImageSize_.isValid())
        return tr("No image drawn yet. Paste XBM text below and press Draw Image.");
    //: The size of the image last drawn: width x rows
    return tr("%1 x %2 pixels").arg(lastImageSize_.width()).arg(lastImageSize_.height());
}

void frmMain::Command2_Click() { Text1->clear(); }

void frmMain::Command3_Click() { frmAbout::showAbout(); }

// Every repaint event draws the whole background again, over the image.
void frmMain::paintBackground() { programwindow::paintBackground(*canvas_); }

void frmMain::paintEvent(QPaintEvent *event) { canvas_->paint(event); }

void frmMain::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    paintBackground();
}

void frmMain::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Minimising and restoring change the client area too, though Qt keeps
    // the widget's size.
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() ^ windowState()) & Qt::WindowMinimized)
            paintBackground();
    }
}

bool frmMain::event(QEvent *event) {
    // With every control disabled or hidden, the window itself takes the
    // keyboard focus when it becomes active, as its GotFocus.
    if (event->type() == QEvent::WindowActivate && !anyControlCanTakeFocus())
        setFocus(Qt::ActiveWindowFocusReason);
    return QWidget::event(event);
}

bool frmMain::anyControlCanTakeFocus() const {
    const auto controls = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(controls.begin(), controls.end(), [](const QWidget *control) {
        return control->focusPolicy() != Qt::NoFocus && control->isEnabled() &&
               control->isVisible();
    });
}

void frmMain::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // The window itself takes the focus only while no control can. Coming
    // back from another program is no GotFocus; the activation change is
    // seen before focusWindowChanged, so the last form is still the main one.
    if (event->reason() == Qt::ActiveWindowFocusReason && lastActiveForm_ == Form::Main)
        return;
    // Nor is the focus coming back from the program's own menu.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    paintBackground();
}

// Activate: the main window becomes the program's active window, on its
// first showing or when coming back from another of the program's windows.
// Switching programs passes through no focus window and does not count.
void frmMain::onFocusWindowChanged(QWindow *window) {
    if (!window)
        return;
    if (window == windowHandle()) {
        if (lastActiveForm_ != Form::Main) {
            lastActiveForm_ = Form::Main;
            paintBackground();
            // The first activation's background covers the command line's
            // picture if that was drawn already: it is drawn again after it,
            // once the activation has been handled.
            if (opened_.activated())
                QMetaObject::invokeMethod(this, &frmMain::drawStartFile, Qt::QueuedConnection);
        }
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window && programwindow::isProgramWindow(widget))
            lastActiveForm_ = Form::Other;
}

// ---- Around the window: files, the picture and the check ----------------

void frmMain::createActions() {
    // Shortcuts that Text1 does not use itself (its Ctrl+C, Ctrl+V, Ctrl+Z,
    // and on X11 Ctrl+K, delete to the end of the line, stay its own); the
    // actions belong to the window, so they work wherever its focus is.
    openAction_ =
        addAction("openAction", tr("&Open..."), QKeySequence::Open, &frmMain::openWithDialog);
    saveAction_ = addAction("saveImageAction", tr("&Save Image As..."),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &frmMain::saveImageAs);
    copyAction_ = addAction("copyImageAction", tr("&Copy Image"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &frmMain::copyImage);
    checkAction_ = addAction("checkAction", tr("C&heck..."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), &frmMain::showCheck);
    fixTextAction_ = addAction("fixTextAction", tr("&Fix Text"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &frmMain::fixText);
    // Shift+F10 opens the context menu of the control with the focus, as
    // the Menu key does: Text1's own, else the picture menu. X11's platform
    // turns the Menu key into that event itself; elsewhere this action does.
    QAction *contextMenu =
        addAction("contextMenuAction", tr("Context Menu"), QKeySequence(Qt::SHIFT | Qt::Key_F10),
                  &frmMain::openContextMenuFromKeyboard);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        contextMenu->setShortcuts(
            {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    // Nothing has been drawn yet.
    saveAction_->setEnabled(false);
    copyAction_->setEnabled(false);

    pictureMenu_ = new QMenu(this);
    pictureMenu_->setObjectName("pictureMenu");
    pictureMenu_->addAction(openAction_);
    pictureMenu_->addSeparator();
    pictureMenu_->addAction(saveAction_);
    pictureMenu_->addAction(copyAction_);
    pictureMenu_->addSeparator();
    pictureMenu_->addAction(checkAction_);
    pictureMenu_->addAction(fixTextAction_);
}

QAction *frmMain::addAction(const char *name, const QString &text, const QKeySequence &shortcut,
                            void (frmMain::*slot)()) {
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, slot);
    QWidget::addAction(action);
    return action;
}

// The context menu belongs to the picture area, the part of the client
// area above the controls. From the keyboard (the Menu key, Shift+F10) it
// opens at the picture area's corner whenever the focus is not in Text1,
// which has a menu of its own: a button, or the window itself.
void frmMain::contextMenuEvent(QContextMenuEvent *event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showPictureMenu();
        return;
    }
    if (!pictureArea().contains(event->pos())) {
        event->ignore();
        return;
    }
    pictureMenu_->popup(event->globalPos());
}

void frmMain::showPictureMenu() {
    pictureMenu_->popup(mapToGlobal(pictureArea().topLeft() + QPoint(8, 8)));
    pictureMenu_->setActiveAction(pictureMenu_->actions().value(0));
}

// What Qt does for the Menu key: a keyboard context menu event to the
// widget with the focus, which a control without a menu passes on to the
// window.
void frmMain::openContextMenuFromKeyboard() {
    QWidget *target = focusWidget() ? focusWidget() : this;
    QPoint at = target->rect().center();
    if (target == Text1)
        if (const QRect caret = Text1->characterRect(Text1->cursorPosition()); !caret.isNull())
            at = caret.center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

void frmMain::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedfile::localFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent *event) {
    const QString file = droppedfile::localFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's icon over the window goes with the drop: what it covered
    // is shown again with the picture.
    transientCover_->uncovered();
    openFile(file);
}

// Drops on Text1 reach the widget that shows its text. A file is taken
// here before the text box would insert its URL as text; text goes on to
// the text box.
bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    // After the user's first input, exposures cover the command line's
    // picture as they cover any other.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        opened_.userInput();
        qApp->removeEventFilter(this);
    }
    if (watched == Text1) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedfile::localFile(drag->mimeData()).isEmpty())
                break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString file = droppedfile::localFile(drop->mimeData());
            if (file.isEmpty())
                break;
            drop->acceptProposedAction();
            transientCover_->uncovered();
            openFile(file);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The text is there when the window first shows; the picture waits for the
// exposure only, since a window that is never activated (Wayland without an
// activation token, X11 without a window manager or with focus-stealing
// prevention) must show it too.
struct frmMain::OpenedText {
    std::optional<quiventa::FileError> error;
    std::string stored; // in Text1's own form
    std::string bytes;  // the file's, where they are not that text
    quiventa::XbmDigits image;
};

void frmMain::openStartFile(const QString &path) {
    const QFileInfo info(path);
    if (info.isFile() && static_cast<std::size_t>(info.size()) >= BackgroundWork::kLargeBytes &&
        !textfix::mayBePictureFile(path)) {
        // Read beside the window's own start; shown once it is exposed.
        readLargeFile(path, [this, path](OpenedText &&opened) {
            if (exposedOnce_) {
                showOpened(path, std::move(opened));
                return;
            }
            heldStartFile_ = std::make_unique<OpenedText>(std::move(opened));
            heldStartPath_ = path;
        });
    } else if (std::optional<QString> error = loadFile(path)) {
        opened_.startFileFailed(*error);
    } else {
        opened_.startFileLoaded();
        qApp->installEventFilter(this);
    }
    if (windowHandle() && windowHandle()->isExposed())
        onExposed();
}

// After the exposure's background, once the exposures that the window
// system delivers together with it have been handled, so that none of them
// covers the picture.
void frmMain::onExposed() {
    exposedOnce_ = true;
    if (heldStartFile_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::unique_ptr<OpenedText> held = std::move(heldStartFile_))
                    showOpened(heldStartPath_, std::move(*held));
            },
            Qt::QueuedConnection);
    std::optional<QString> message;
    const bool draw = opened_.exposed(message);
    if (message)
        QMetaObject::invokeMethod(
            this, [this, message = *message] { showFileError(tr("Cannot Open File"), message); },
            Qt::QueuedConnection);
    if (draw)
        QMetaObject::invokeMethod(this, &frmMain::drawStartFile, Qt::QueuedConnection);
}

// As if the user pressed "Draw Image"; not when the text is no longer the
// opened file's (the user edited it in between).
void frmMain::drawStartFile() {
    if (opened_.drawQueued())
        Command1_Click();
}

namespace {

// A file's bytes to keep beside its text: none where they are the text.
std::shared_ptr<const std::string> bytesUnlessText(std::string bytes) {
    if (bytes.empty())
        return nullptr;
    return std::make_shared<const std::string>(std::move(bytes));
}

} // namespace

std::optional<QString> frmMain::loadFile(const QString &path) {
    const BusyCursor busy;
    // A PNG or PNM picture fills Text1 with the XBM text made of it.
    if (std::optional<textfix::Outcome> picture = textfix::pictureFileText(path)) {
        if (picture->text.empty())
            return tr("Cannot open \"%1\": %2.")
                .arg(QDir::toNativeSeparators(path), picture->error);
        Text1->setXbmText(picture->text);
        opened_.opened(path, true); // the text is made, not the file's
        return std::nullopt;
    }
    quiventa::TextFile file = quiventa::readTextFile(nativefilename::toNativeString(path));
    if (file.error)
        return fileerrortext::message(*file.error, path);
    // A file that is no XBM text leaves the box as it was.
    if (const QString notXbm = fileerrortext::notXbmMessage(contentOfText(file.text), path);
        !notXbm.isEmpty())
        return notXbm;
    Text1->setStoredText(std::move(file.text)); // converted once, by readTextFile
    opened_.opened(path, false, bytesUnlessText(std::move(file.bytes)));
    return std::nullopt;
}

// One long request at a time: Check..., Open and Save wait for none, and
// are refused while another (of any size) is still being worked on.
bool frmMain::refusedWhileBusy() const {
    if (!work_->waiting() && !work_->running())
        return false;
    QApplication::beep();
    return true;
}

bool frmMain::openFile(const QString &path) {
    if (refusedWhileBusy())
        return false;
    // A large text is read off the window's thread; a picture (whose text
    // is small beside it) is made at once.
    const QFileInfo info(path);
    if (info.isFile() && static_cast<std::size_t>(info.size()) >= BackgroundWork::kLargeBytes &&
        !textfix::mayBePictureFile(path))
        return readLargeFile(
            path, [this, path](OpenedText &&opened) { showOpened(path, std::move(opened)); });
    if (const std::optional<QString> error = loadFile(path)) {
        showFileError(tr("Cannot Open File"), *error);
        return false;
    }
    // As if the user had pressed "Draw Image" now.
    Command1_Click();
    return true;
}

bool frmMain::readLargeFile(const QString &path, std::function<void(OpenedText &&)> done) {
    const std::string name = nativefilename::toNativeString(path);
    return work_->start<OpenedText>(
        tr("Opening %1...").arg(QFileInfo(path).fileName()),
        [name](const quiventa::WorkProgress &progress) {
            OpenedText opened;
            quiventa::TextFile file = quiventa::readTextFile(name, progress.part(0.0, 0.6));
            if (file.error) {
                opened.error = std::move(file.error);
                return opened;
            }
            // Already Text1's form (readTextFile converts as a paste
            // does), and what "Draw Image" would decode from it.
            opened.stored = std::move(file.text);
            opened.bytes = std::move(file.bytes);
            progress.checkpoint(8, 10);
            opened.image = quiventa::parseXbmText(opened.stored);
            progress.checkpoint(10, 10);
            return opened;
        },
        std::move(done));
}

void frmMain::showOpened(const QString &path, OpenedText &&opened) {
    if (opened.error) {
        showFileError(tr("Cannot Open File"), fileerrortext::message(*opened.error, path));
        return;
    }
    if (const QString notXbm = fileerrortext::notXbmMessage(contentOfText(opened.stored), path);
        !notXbm.isEmpty()) {
        showFileError(tr("Cannot Open File"), notXbm);
        return;
    }
    Text1->setStoredText(std::move(opened.stored));
    opened_.opened(path, false, bytesUnlessText(std::move(opened.bytes)));
    // As if the user had pressed "Draw Image" now, with the decoding done.
    pastedText = Text1->textSnapshot();
    if (pastedText.empty()) {
        Command1_Click(); // its message
        return;
    }
    lastImage_ = std::make_shared<const quiventa::XbmDigits>();
    packedImage_ = std::make_shared<const quiventa::PackedDigits>();
    drawDecoded(std::move(opened.image));
}

void frmMain::showFileError(const QString &title, const QString &message) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, this);
    box.exec();
}

void frmMain::openWithDialog() {
    NameKeepingDialog dialog(this, tr("Open XBM Image"), opened_.folder());
    dialog.setObjectName("openDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString xbmImages = tr("XBM images (*.xbm *.bm)");
    dialog.setNameFilters(
        {xbmImages, tr("Pictures (*.png *.pbm *.pgm *.ppm *.pnm)"), tr("All files (*)")});
    // Qt's own dialog, whose list XbmFileFilter can extend: XBM files
    // without an extension are listed under the XBM filter too.
    XbmFileFilter::install(dialog, xbmImages);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty())
        return;
    openFile(dialog.chosenFile());
}

void frmMain::saveImageAs() {
    if (lastImageDigits() == 0 || refusedWhileBusy())
        return;
    NameKeepingDialog dialog(this, tr("Save Image As"), opened_.folder());
    dialog.setObjectName("saveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = {tr("PNG images (*.png)"), tr("PBM images (*.pbm)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix("png");
    // The file that was opened is never replaced by the picture made of it,
    // as quiventa-check never writes over its FILE.
    if (!opened_.path().isEmpty())
        dialog.refuseReplacing(
            opened_.path(),
            (textfix::mayBePictureFile(opened_.path())
                 ? tr("\"%1\" is the picture you opened: saving here would replace it with its "
                      "two-colour rendering. Choose another name.")
                 : tr("\"%1\" is the XBM file you opened: saving here would replace its text "
                      "with a picture. Choose another name."))
                .arg(QDir::toNativeSeparators(opened_.path())));
    // A name typed without an extension gets the chosen type's.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(filter == filters[1] ? "pbm" : "png");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty())
        return;
    const QString path = dialog.chosenFile();
    const auto failed = [this, path](const QString &error) {
        if (!error.isEmpty())
            showFileError(tr("Cannot Save Image"),
                          tr("Cannot save \"%1\": %2.").arg(QDir::toNativeSeparators(path), error));
    };
    // Each digit paints four pixels; a picture of a few megabytes' digits
    // takes a while to paint again and to write.
    if (lastImageDigits() >= BackgroundWork::kLargeBytes) {
        // Unpacked off the window's thread too.
        work_->start<QString>(
            tr("Saving %1...").arg(QFileInfo(path).fileName()),
            [image = lastImage_, packed = packedImage_,
             path](const quiventa::WorkProgress &progress) {
                QString error;
                if (image->digits.empty())
                    pictureexport::save(quiventa::unpackDigits(*packed), path, error, progress);
                else
                    pictureexport::save(*image, path, error, progress);
                return error;
            },
            failed);
        return;
    }
    QString error;
    pictureexport::save(*keptImage(), path, error);
    failed(error);
}

void frmMain::copyImage() {
    if (lastImageDigits() == 0)
        return;
    const QImage picture = pictureexport::toImage(*keptImage());
    if (picture.isNull()) {
        // Only a picture too large for the memory at hand gives none.
        showFileError(tr("Cannot Copy Image"), tr("The picture is too large to copy."));
        return;
    }
    QApplication::clipboard()->setImage(picture);
}

// The report names the opened file while Text1 still holds its text
// unchanged, and Text1 otherwise.
frmMain::CheckJob frmMain::checkJob() const {
    CheckJob job;
    job.name = opened_.holdsFileText() ? QDir::toNativeSeparators(opened_.path())
                                       : QStringLiteral("Text1");
    // The text as it is now, shared without a copy; editing it meanwhile
    // does not change the check. The findings' offsets and the pictures'
    // entries are places in it. The file's own bytes while the text is as
    // it read, as the command line checks them.
    job.text = Text1->sharedText();
    job.run = [name = job.name, text = job.text,
               bytes = opened_.fileBytes()](const quiventa::WorkProgress &progress) {
        auto checked = std::make_shared<const quiventa::CheckedText>(
            quiventa::checkText(name.toStdString(), text, progress, bytes));
        QString report = CheckWindow::wordedReport(checked->report);
        return Checked{std::move(checked), std::move(report)};
    };
    return job;
}

void frmMain::showCheck() {
    if (refusedWhileBusy())
        return;
    const CheckJob job = checkJob();
    const QString &name = job.name;
    const std::shared_ptr<const std::string> &text = job.text;
    const auto &check = job.run;
    const auto show = [this, name, text](Checked &&result) {
        if (!checkWindow_) {
            checkWindow_ = std::make_unique<CheckWindow>();
            connect(checkWindow_.get(), &CheckWindow::findingChosen, this, &frmMain::selectInText);
            connect(checkWindow_.get(), &CheckWindow::editRequested, this,
                    &frmMain::applyFindingEdit);
            connect(checkWindow_.get(), &QDialog::finished, this, [this] {
                recheckTimer_->stop();
                recheck_->stop();
            });
        }
        recheckTimer_->stop();
        recheck_->stop();
        checkWindow_->showCheck(tr("Check of %1").arg(name), std::move(result.checked),
                                result.report, *this, pictureArea().height());
        // Edited while it was checked: no place holds, the check follows.
        if (!Text1->sharesText(text))
            followEdit(0, text->size(), Text1->textView().size());
    };
    if (text->size() >= BackgroundWork::kLargeBytes) {
        work_->start<Checked>(tr("Checking %1...").arg(name), check, show);
        return;
    }
    std::optional<BusyCursor> busy(std::in_place);
    Checked result = check(quiventa::WorkProgress::none());
    busy.reset();
    show(std::move(result));
}

// Selects a range of Text1 (a finding's place, which the Check window has
// moved with the edits since its check), scrolled into view from its start.
// The main window is not activated: the Check window keeps the focus, and
// Text1 shows the selection meanwhile.
void frmMain::selectInText(qulonglong offset, qulonglong length) {
    if (offset + length > Text1->textView().size()) {
        checkWindow_->showTextChanged();
        return;
    }
    const auto start = static_cast<std::size_t>(offset);
    Text1->setCursorPosition(start + static_cast<std::size_t>(length));
    Text1->setCursorPosition(start, true);
}

// Text1's text replaced, as one edit that Undo takes back, by a text that
// prints as a standard XBM reader shows it, and its picture drawn. The
// picture keeps the text's own name, else the opened file's. A large text
// is fixed off the window's thread, with progress and Cancel; should Text1
// be edited meanwhile, the fixed text of the old one is not put in.
void frmMain::fixText() {
    if (refusedWhileBusy())
        return;
    std::shared_ptr<const std::string> text = Text1->sharedText();
    const std::string stem =
        opened_.path().isEmpty()
            ? std::string("image")
            : nativefilename::toNativeString(QFileInfo(opened_.path()).completeBaseName());
    struct Fixed {
        QString error;
        bool changed = false;
        std::string stored; // in Text1's own form
    };
    // An opened file is fixed by its bytes while Text1 holds its text.
    const std::shared_ptr<const std::string> bytes = opened_.fileBytes();
    const auto fix = [text, stem, bytes](const quiventa::WorkProgress &) {
        textfix::Outcome outcome = textfix::fixText(*text, stem, bytes.get());
        Fixed fixed;
        if (outcome.text.empty()) {
            fixed.error = outcome.error;
            return fixed;
        }
        fixed.stored = quiventa::textAsPasted(outcome.text);
        fixed.changed = fixed.stored != *text;
        return fixed;
    };
    const auto show = [this, text](Fixed &&fixed) {
        if (!fixed.error.isEmpty()) {
            showFileError(tr("Cannot Fix Text"),
                          tr("The text cannot be fixed: %1").arg(fixed.error));
            return;
        }
        if (!Text1->sharesText(text)) {
            QApplication::beep();
            return;
        }
        // A fixed text stays as it is, with nothing to undo.
        if (fixed.changed)
            Text1->replaceStoredRange(0, text->size(), std::move(fixed.stored));
        // The picture the fixed text prints, as if "Draw Image" were pressed.
        Command1_Click();
    };
    if (text->size() >= BackgroundWork::kLargeBytes) {
        work_->start<Fixed>(tr("Fixing the text..."), fix, show);
        return;
    }
    std::optional<BusyCursor> busy(std::in_place);
    Fixed fixed = fix(quiventa::WorkProgress::none());
    busy.reset();
    show(std::move(fixed));
}

void frmMain::followEdit(qulonglong from, qulonglong removed, qulonglong inserted) {
    if (!checkWindow_)
        return;
    checkWindow_->textEdited(from, removed, inserted);
    if (!checkWindow_->isVisible())
        return;
    // A newer text: the check of the older one is of no use any more.
    recheck_->stop();
    recheckTimer_->start();
}

// The check of Text1 as it is now, for the open Check window; nothing waits
// for it, and an edit meanwhile stops it.
void frmMain::recheck() {
    if (!checkWindow_ || !checkWindow_->isVisible())
        return;
    const CheckJob job = checkJob();
    recheck_->start<Checked>(job.run, [this, name = job.name, text = job.text](Checked &&result) {
        // A result for a text edited since is of no use either.
        if (!checkWindow_ || !checkWindow_->isVisible() || !Text1->sharesText(text))
            return;
        checkWindow_->setWindowTitle(tr("Check of %1").arg(name));
        checkWindow_->followCheck(std::move(result.checked), result.report);
    });
}

// A finding's own edit, mapped by the Check window to the text as it is
// now, as one edit that Undo takes back; the check follows it.
void frmMain::applyFindingEdit(qulonglong from, qulonglong to, const std::string &text) {
    if (from > to || to > Text1->textView().size()) {
        QApplication::beep();
        return;
    }
    Text1->replaceStoredRange(from, to, text);
}
