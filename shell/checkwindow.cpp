#include "checkwindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr QSize kStartSize(640, 420);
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
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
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

// To the right of the main window where the screen has room, else to its
// left, else as far right as the screen allows: covering the main window
// would make it repaint, and the drawn image would be gone.
void CheckWindow::placeBeside(const QWidget &mainWindow) {
    const QRect main = mainWindow.frameGeometry();
    const QScreen *screen = mainWindow.screen();
    const QRect room =
        screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() * 3);
    // The frame is not known before the first showing; the window
    // manager's frame is usually a few pixels more than the client area.
    const QSize frame =
        isVisible() || testAttribute(Qt::WA_WState_Created) ? frameGeometry().size() : size();
    int x = main.right() + 1 + kGap;
    if (x + frame.width() > room.right() + 1) {
        const int left = main.left() - kGap - frame.width();
        x = left >= room.left() ? left : std::max(room.left(), room.right() + 1 - frame.width());
    }
    const int y = std::clamp(main.top(), room.top(),
                             std::max(room.top(), room.bottom() + 1 - frame.height()));
    move(x, y);
}
