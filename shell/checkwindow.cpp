#include "checkwindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kStartSize(640, 420);
// Narrower than this, a report line of a finding wraps too often to read.
constexpr int kLeastWidth = 320;
// Room between the main window's frame and this one's.
constexpr int kGap = 8;

} // namespace

CheckWindow::CheckWindow() {
    setObjectName("checkWindow");
    setModal(false);
    resize(kStartSize);
    report_ = new QPlainTextEdit(this);
    report_->setObjectName("report");
    report_->setReadOnly(true);
    // Long lines wrap: the window is only as wide as the room beside the
    // main window.
    report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(report_);
    layout->addWidget(buttons);
}

QString CheckWindow::reportText() const { return report_->toPlainText(); }

void CheckWindow::showReport(const QString &title, const QString &report,
                             const QWidget &mainWindow) {
    setWindowTitle(title);
    report_->setPlainText(report);
    if (!isVisible()) {
        placeBeside(mainWindow);
        show();
    }
    raise();
    activateWindow();
}

// On the side of the main window with the more room, as wide as that room
// allows (down to a least width), at the main window's top and height:
// covering the main window would make it repaint, and the drawn image
// would be gone.
void CheckWindow::placeBeside(const QWidget &mainWindow) {
    const QRect main = mainWindow.frameGeometry();
    // This window's frame is not known before it is first shown; the
    // window manager gives it the main window's.
    const QSize frame = main.size() - mainWindow.size();
    const QScreen *screen = mainWindow.screen();
    const QRect room = screen ? screen->availableGeometry()
                              : main.adjusted(-kStartSize.width(), 0, kStartSize.width(), 0);
    const int roomRight = room.right() - main.right() - kGap - frame.width();
    const int roomLeft = main.left() - room.left() - kGap - frame.width();
    const bool right = roomRight >= roomLeft;
    const int width = std::clamp(right ? roomRight : roomLeft, kLeastWidth, kStartSize.width());
    resize(width, mainWindow.height());
    const int x = right
                      ? std::min(main.right() + 1 + kGap, room.right() + 1 - width - frame.width())
                      : std::max(main.left() - kGap - width - frame.width(), room.left());
    move(x, main.top());
}
