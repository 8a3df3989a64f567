#include "frmmain.h"

#include "core/programidentity.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "shell/canvas.h"
#include "shell/frmabout.h"
#include "shell/programwindow.h"
#include "shell/x11defaultcolormap.h"
#include "shell/xbmtextbox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace {

// Layout at 15 twips per pixel: client area 6825 x 5775 twips.
constexpr QSize kClientSize(455, 385);

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmMain::frmMain(QWidget *parent) : QWidget(parent) {
    // Before any of the program's native windows exists, so that screenshot
    // tools see each of them, message boxes included, as it is shown.
    X11DefaultColormap::install();
    setObjectName("frmMain");
    programwindow::markAsProgramWindow(this);
    setWindowTitle(quiventa::kApplicationTitle);
    setWindowIcon(QIcon(":/icons/quiventa.xpm"));
    resize(kClientSize);
    setFocusPolicy(Qt::NoFocus);
    canvas_ = new Canvas(this);

    // Created in the window's own order; the tab order is set below.
    Command3 = makeButton(this, "Command3", "About", QRect(264, 344, 121, 33));
    Command2 = makeButton(this, "Command2", "Clear Textbox", QRect(136, 344, 121, 33));
    Text1 = new XbmTextBox(this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(8, 232, 441, 105);
    Text1->setTabChangesFocus(true);
    Command1 = makeButton(this, "Command1", "Draw Image", QRect(8, 344, 121, 33));
    Label1 = new QLabel("Paste XBM file here:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 208, 169, 17);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, labelPalette.color(QPalette::HighlightedText));
    Label1->setPalette(labelPalette);

    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Command2);
    setTabOrder(Command2, Command3);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmMain::onFocusWindowChanged);

    canvas_->setPaintHandler([this] { paintBackground(); });
    // Initialize: the window object exists, before it is shown.
    paintBackground();
}

void frmMain::Command1_Click() {
    Text1->readTextWithCrLf(pastedText); // reuses the last text's storage
    if (pastedText.empty()) {
        QMessageBox box(QMessageBox::Critical, "Missing XBM File",
                        "Please paste the XBM file into textbox!", QMessageBox::Ok, this);
        box.exec();
        Text1->setFocus();
        return;
    }
    // Decode everything before anything on the window changes.
    const quiventa::XbmDigits image = quiventa::parseXbmText(pastedText);
    canvas_->usePixels();
    penX = 0;
    penY = 0;
    quiventa::drawDigits(image, *canvas_, penX, penY);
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
        }
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window && programwindow::isProgramWindow(widget))
            lastActiveForm_ = Form::Other;
}
