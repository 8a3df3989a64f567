#include "frmabout.h"

#include "core/programidentity.h"
#include "shell/canvas.h"
#include "shell/programicon.h"
#include "shell/programwindow.h"
#include "shell/sysinfo/systeminfolauncher.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#ifdef QUIVENTA_WITH_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace {

// Layout at 15 twips per pixel: client area 6540 x 3555 twips with its
// top-left corner at (2340, 1935) twips on the screen.
constexpr QRect kClientPlace(156, 129, 436, 237);

// The gradient's unit: twips across and down, so that the client area
// measures about 6141.4 x 2453.7 units.
constexpr double kScaleTwipsAcross = 1.064904;
constexpr double kScaleTwipsDown = 1.448818;

constexpr QPoint kPicturePlace(16, 16);

// Text keeps this much room from the client area's right edge: the text
// column starts at 182 px, so the description wraps at 436 - 3 - 182 px.
constexpr int kRightMargin = 3;
constexpr int kTextColumnLeft = 182;
constexpr int kTextColumnWidth = 436 - kRightMargin - kTextColumnLeft;
const QRgb kLabelWhite = qRgb(255, 255, 255);
const QRgb kLineGrey = qRgb(128, 128, 128);

// From x = -1440 to 6510 twips at y = 2400: it starts left of the client
// area and stops 2 pixels short of its right edge.
constexpr QRect kLinePlace(QPoint(-96, 160), QPoint(433, 160));

// Translated where they are shown; the description ends with a full stop
// and a space.
const char kDescription[] = QT_TRANSLATE_NOOP(
    "frmAbout", "This program displays XBM image files based on the xbm file you paste into the "
                "textbox. You can use this program to see if a XBM image will print properly in "
                "Brellor. ");
const char kDisclaimer[] = QT_TRANSLATE_NOOP(
    "frmAbout", "Copyright (C) 2026 the Quiventa developers. All rights reserved.");

QPointer<frmAbout> theWindow;

QLabel *makeLabel(QWidget *parent, const char *name, QRect place, QColor colour,
                  const QString &text = {}) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

// The caption "&System Info..." is about as wide as its 83-pixel button
// in the desktop's usual font and would touch both edges: the button keeps
// its place and grows to the right by what its caption needs, as far as the
// client area's margin allows.
void giveCaptionRoom(QPushButton *button) {
    const int widest = 436 - kRightMargin - button->x();
    const int wanted = std::clamp(button->sizeHint().width(), button->width(), widest);
    button->resize(wanted, button->height());
}

#ifdef QUIVENTA_WITH_XCB
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
#endif

} // namespace

frmAbout *frmAbout::showAbout() {
    // A window that is closing but not yet deleted counts as closed.
    if (theWindow && theWindow->isVisible()) {
        theWindow->raise();
        theWindow->activateWindow();
        return theWindow;
    }
    auto *about = new frmAbout;
    theWindow = about;
    about->Form_Load();
    about->setGeometry(kClientPlace);
    about->skipTaskbar();
    about->show();
    return about;
}

frmAbout::frmAbout()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setAttribute(Qt::WA_DeleteOnClose);
    programwindow::markAsProgramWindow(this);
    setWindowIcon(programicon::icon());
    setFixedSize(kClientPlace.size());

    canvas_ = new Canvas(this);
    canvas_->useCustomScale(kScaleTwipsAcross, kScaleTwipsDown);
    canvas_->setPaintHandler([this] { Form_Paint(); });

    // Created back to front: the labels and the line over the gradient,
    // the picture box and the buttons over them (lblDisclaimer runs under
    // the buttons).
    lblTitle = makeLabel(this, "lblTitle", QRect(182, 16, 259, 32), kLabelWhite);
    lblVersion = makeLabel(this, "lblVersion", QRect(182, 52, 259, 15),
                           palette().color(QPalette::HighlightedText));
    lblDescription =
        makeLabel(this, "lblDescription", QRect(kTextColumnLeft, 75, kTextColumnWidth, 78),
                  kLabelWhite, tr(kDescription));
    lblDisclaimer =
        makeLabel(this, "lblDisclaimer", QRect(129, 175, 258, 55), kLabelWhite, tr(kDisclaimer));

    Line1 = new QWidget(this);
    Line1->setObjectName("Line1");
    Line1->setGeometry(kLinePlace);
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, kLineGrey);
    Line1->setPalette(linePalette);

    // The picture box sizes itself to its picture and its 3-D border.
    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon->setFocusPolicy(Qt::StrongFocus);
    picIcon->setAccessibleName(tr("Picture"));
    picIcon->setAccessibleDescription(
        tr("A printer printing a sheet with a black and white bitmap of a smiling face"));
    const QPixmap picture(":/images/picture.jpg");
    picIcon->setPixmap(picture);
    const int border = picIcon->frameWidth();
    picIcon->setGeometry(QRect(kPicturePlace, picture.size() + QSize(2 * border, 2 * border)));

    // cmdOK is the default button; cmdSysInfo, as an auto-default button,
    // takes Enter over while it has the focus. Escape rejects the dialog,
    // which closes it like OK.
    cmdOK = makeButton(this, "cmdOK", tr("OK"), QRect(328, 175, 84, 23));
    cmdOK->setDefault(true);
    cmdSysInfo = makeButton(this, "cmdSysInfo", tr("&System Info..."), QRect(328, 205, 83, 23));
    giveCaptionRoom(cmdSysInfo);

    setTabOrder(cmdOK, picIcon);
    setTabOrder(picIcon, cmdSysInfo);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::Form_Load() {
    // The application title is the program's name and is not translated.
    //: %1 is the program's name
    setWindowTitle(tr("About %1").arg(quiventa::kApplicationTitle));
    lblVersion->setText(tr("Version %1.%2.%3")
                            .arg(quiventa::kVersionMajor)
                            .arg(quiventa::kVersionMinor)
                            .arg(quiventa::kVersionRevision));
    lblTitle->setText(quiventa::kApplicationTitle);
}

// The window system's exposure is the only repaint trigger; each call takes
// fresh components, since the gradient lowers the ones it is given.
void frmAbout::Form_Paint() { programwindow::paintBackground(*canvas_); }

void frmAbout::paintEvent(QPaintEvent *event) { canvas_->paint(event); }

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click() { startSystemInfo(this); }

// No Qt flag keeps a dialog off the task bar on X11 without also ending its
// independence from the main window (Qt::Tool does), so the window manager
// is asked directly: Qt keeps states already set on the native window when
// it maps it.
void frmAbout::skipTaskbar() {
#ifdef QUIVENTA_WITH_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
    xcb_flush(connection);
#endif
}
