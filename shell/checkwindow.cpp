#include "checkwindow.h"

#include "core/check/checkedtext.h"
#include "core/check/picturediff.h"
#include "core/check/reportformat.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The check's messages in the user's language: each template as the
// catalogue translates it (context "CheckMessage"), filled by the core.
std::string translatedTemplate(quiventa::Message message) {
    return QCoreApplication::translate(quiventa::kMessageContext,
                                       quiventa::messageTemplate(message))
        .toStdString();
}

QString worded(const quiventa::Words &words) {
    return QString::fromStdString(quiventa::word(words, translatedTemplate));
}

constexpr QSize kStartSize(820, 600);
// Narrower than this, three pictures side by side are too small to see
// and a finding wraps too often to read.
constexpr int kLeastWidth = 560;
// Room between the main window's frame and this one's.
constexpr int kGap = 8;
// Over the main window, below its picture, at least this tall.
constexpr int kLeastHeight = 300;

// The list item roles holding a finding's range in the text.
constexpr int kOffsetRole = Qt::UserRole;
constexpr int kLengthRole = Qt::UserRole + 1;

using Layer = CheckPicturePane::Layer;

QIcon swatch(QColor colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel outline extends one pixel past the given width and height, so 11 puts it on the
    // outermost pixels of the 12 x 12 pixmap.
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

QColor differenceColour(quiventa::DifferenceColour d) {
    const quiventa::Rgba c = quiventa::kDifferenceColours[static_cast<std::size_t>(d)];
    return QColor(c.r, c.g, c.b);
}

} // namespace

CheckWindow::CheckWindow() {
    setObjectName("checkWindow");
    setModal(false);
    resize(kStartSize);

    // The pictures, each under its label, scrolling together.
    auto *pictures = new QWidget;
    auto *grid = new QGridLayout(pictures);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::array<QString, 3> titles = {tr("Printed (the printing product)"),
                                           tr("Standard XBM reader"), tr("Difference")};
    const std::array<const char *, 3> names = {"printedPicture", "standardPicture",
                                               "differencePicture"};
    for (int i = 0; i < 3; ++i) {
        auto *pane = new CheckPicturePane(static_cast<Layer>(i));
        pane->setObjectName(names[static_cast<std::size_t>(i)]);
        auto *label = new QLabel(titles[static_cast<std::size_t>(i)]);
        label->setBuddy(pane);
        // Wrapped, so that the three columns stay equally wide.
        label->setWordWrap(true);
        grid->addWidget(label, 0, i);
        grid->addWidget(pane, 1, i);
        grid->setColumnStretch(i, 1);
        panes_[static_cast<std::size_t>(i)] = pane;
        connect(pane, &CheckPicturePane::pixelHovered, this, &CheckWindow::showHover);
        connect(pane, &CheckPicturePane::zoomRequested, this,
                [this, pane](int steps, QPoint anchor) { zoomBy(steps, anchor, pane); });
        // At Fit the scale follows the size of the view.
        connect(pane, &CheckPicturePane::viewResized, this, [this] {
            if (fit_ && checked_)
                zoomToFit();
        });
    }
    grid->setRowStretch(1, 1);
    for (CheckPicturePane *from : panes_)
        for (CheckPicturePane *to : panes_)
            if (from != to) {
                connect(from->horizontalScrollBar(), &QScrollBar::valueChanged,
                        to->horizontalScrollBar(), &QScrollBar::setValue);
                connect(from->verticalScrollBar(), &QScrollBar::valueChanged,
                        to->verticalScrollBar(), &QScrollBar::setValue);
            }
    standardNote_ = new QLabel;
    standardNote_->setObjectName("standardNote");
    standardNote_->setWordWrap(true);
    standardNote_->hide();
    grid->addWidget(standardNote_, 2, 0, 1, 3);

    // The legend of the difference's colours, two to a row, wrapped.
    auto *legend = new QWidget;
    legend->setObjectName("legend");
    auto *legendGrid = new QGridLayout(legend);
    legendGrid->setContentsMargins(0, 0, 0, 0);
    using D = quiventa::DifferenceColour;
    const std::pair<QColor, QString> kinds[] = {
        {differenceColour(D::ExtraBlack), tr("printed black, white in the standard picture")},
        {differenceColour(D::MissingBlack), tr("printed white, black in the standard picture")},
        {differenceColour(D::UnprintedBlack), tr("not printed, black in the standard picture")},
        {differenceColour(D::UnprintedWhite), tr("not printed, white in the standard picture")},
        {CheckPicturePane::backgroundColour(), tr("no pixel")},
    };
    int at = 0;
    for (const auto &[colour, text] : kinds) {
        auto *mark = new QLabel;
        mark->setPixmap(swatch(colour).pixmap(12, 12));
        //: The accessible name of a legend's colour swatch
        mark->setAccessibleName(tr("Colour: %1").arg(text));
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        legendGrid->addWidget(mark, at / 2, 2 * (at % 2), Qt::AlignTop);
        legendGrid->addWidget(label, at / 2, 2 * (at % 2) + 1);
        ++at;
    }
    legendGrid->setColumnStretch(1, 1);
    legendGrid->setColumnStretch(3, 1);
    grid->addWidget(legend, 4, 0, 1, 3);

    // Zoom and the pixel under the mouse.
    zoomBox_ = new QComboBox;
    zoomBox_->setObjectName("zoom");
    zoomBox_->addItem(tr("Fit"), 0);
    for (int level : kZoomLevels)
        zoomBox_->addItem(tr("%1x").arg(level), level);
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        const int level = zoomBox_->itemData(index).toInt();
        if (level == 0)
            zoomToFit();
        else
            zoomTo(level);
    });
    auto *zoomLabel = new QLabel(tr("&Zoom:"));
    zoomLabel->setBuddy(zoomBox_);
    // The pixel under the mouse, on a line of its own under the pictures:
    // wrapped, so that a long text never widens the window.
    hover_ = new QLabel;
    hover_->setObjectName("hoverInfo");
    hover_->setWordWrap(true);
    hover_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hover_->setMinimumHeight(2 * fontMetrics().lineSpacing());
    hover_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(hover_, 3, 0, 1, 3);
    auto *bar = new QHBoxLayout;
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox_);
    bar->addStretch(1);

    const auto addShortcuts = [this](const QString &name, QList<QKeySequence> keys,
                                     void (CheckWindow::*slot)()) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    addShortcuts("zoomInAction", {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                 &CheckWindow::zoomIn);
    addShortcuts("zoomOutAction", {QKeySequence::ZoomOut}, &CheckWindow::zoomOut);

    // The findings and the report.
    findings_ = new QListWidget;
    findings_->setObjectName("findings");
    findings_->setAccessibleName(tr("Findings"));
    findings_->setWordWrap(true);
    findings_->setIconSize(QSize(16, 16));
    connect(findings_, &QListWidget::itemClicked, this, &CheckWindow::chooseFinding);
    connect(findings_, &QListWidget::itemActivated, this, &CheckWindow::chooseFinding);
    report_ = new QPlainTextEdit;
    report_->setObjectName("report");
    report_->setAccessibleName(tr("Report"));
    report_->setReadOnly(true);
    // Long lines wrap: the window is only as wide as the room beside the
    // main window.
    report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tabs_ = new QTabWidget;
    tabs_->addTab(findingsPage(), tr("&Findings"));
    tabs_->addTab(report_, tr("&Report"));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(pictures);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
}

CheckWindow::~CheckWindow() = default;

QString CheckWindow::reportText() const { return report_->toPlainText(); }

QString CheckWindow::wordedReport(const quiventa::CheckReport &report) {
    quiventa::ReportLanguage language;
    language.messages = translatedTemplate;
    language.warning = QCoreApplication::translate("CheckWording", "warning").toStdString();
    language.note = QCoreApplication::translate("CheckWording", "note").toStdString();
    return QString::fromStdString(quiventa::formatReportText(report, language));
}

CheckPicturePane *CheckWindow::pane(Layer layer) const {
    return panes_[static_cast<std::size_t>(layer)];
}

double CheckWindow::scale() const { return panes_[0]->scale(); }

double CheckWindow::fitScale() const {
    // The panes can differ slightly in size, so the smallest of the three scales is taken: at that
    // one the picture fits in each of them.
    double fit = panes_[0]->fitScale();
    for (const CheckPicturePane *pane : panes_)
        fit = std::min(fit, pane->fitScale());
    return fit;
}

bool CheckWindow::fits() const { return fit_; }

QString CheckWindow::hoverText() const { return hover_->text(); }

std::shared_ptr<const std::string> CheckWindow::checkedText() const {
    // Null until the first showCheck.
    return checked_ ? checked_->text : nullptr;
}

void CheckWindow::showTextChanged() {
    hover_->setText(tr("The text of this finding has changed since the check: its place "
                       "shows again once the check of the new text is done."));
}

void CheckWindow::showCheck(const QString &title,
                            std::shared_ptr<const quiventa::CheckedText> checked,
                            const QString &report, const QWidget &mainWindow, int pictureHeight) {
    setWindowTitle(title);
    takeCheck(std::move(checked), report);
    hover_->clear();
    if (!isVisible()) {
        placeBeside(mainWindow, pictureHeight);
        show();
    }
    if (fit_)
        zoomToFit();
    else
        applyScale(scale(), panes_[0]->viewport()->rect().center(), nullptr);
    raise();
    activateWindow();
}

void CheckWindow::takeCheck(std::shared_ptr<const quiventa::CheckedText> checked,
                            const QString &report) {
    report_->setPlainText(report);
    checked_ = std::move(checked);
    for (CheckPicturePane *pane : panes_)
        pane->setChecked(checked_.get());
    const quiventa::StandardReading &standard = checked_->report.standard;
    standardNote_->setVisible(!standard.ok);
    if (!standard.ok)
        standardNote_->setText(
            tr("The standard reader refuses the text: %1")
                .arg(worded(quiventa::refusalWords(standard.failureWords, standard.failure))));
    fillFindings();
    trackFindings();
}

void CheckWindow::fillFindings() {
    findings_->clear();
    for (const quiventa::Finding &f : checked_->report.findings) {
        // As the report's lines have them: place, severity, message.
        const QString message =
            (f.warning ? tr("warning: %1") : tr("note: %1"))
                .arg(f.reasonWords.empty()
                         ? QString::fromStdString(f.message)
                         : QString::fromStdString(quiventa::wordFinding(f, translatedTemplate)));
        auto *item = new QListWidgetItem(
            f.line > 0 ? tr("%1:%2: %3").arg(f.line).arg(f.column).arg(message) : message);
        if (f.warning)
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        else
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        if (const auto place = quiventa::placeOfFinding(*checked_, f)) {
            item->setData(kOffsetRole, qulonglong(place->offset));
            item->setData(kLengthRole, qulonglong(place->length));
        }
        findings_->addItem(item);
    }
    if (checked_->report.findings.empty())
        findings_->addItem(tr("No findings."));
}

void CheckWindow::chooseFinding(QListWidgetItem *item) {
    if (!item || !item->data(kOffsetRole).isValid())
        return;
    const int row = findings_->row(item);
    if (row < 0 || std::size_t(row) >= followed_.size() || !followed_[std::size_t(row)].place)
        return;
    const quiventa::FollowedRange &place = *followed_[std::size_t(row)].place;
    if (place.stale) {
        showTextChanged();
        return;
    }
    emit findingChosen(place.offset, place.end - place.offset);
}

// Enter acts on the control that has the focus (a finding selects its
// place, a button is pressed); it never closes the window, whose Close
// button and Escape do that.
void CheckWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CheckWindow::applyScale(double scale, QPoint anchor, CheckPicturePane *at) {
    // The pane under the mouse keeps its point, and every pane shows the
    // same point there. The panes' scroll bars are linked: each is set
    // with the links held back, so that no pane moves another that has
    // not yet taken the new scale.
    CheckPicturePane *first = at ? at : panes_[0];
    const QPointF point = first->imagePointAt(anchor);
    for (CheckPicturePane *pane : panes_) {
        const QSignalBlocker horizontal(pane->horizontalScrollBar());
        const QSignalBlocker vertical(pane->verticalScrollBar());
        pane->setScaleAt(scale, point, anchor);
    }
    syncZoomBox();
}

void CheckWindow::syncZoomBox() {
    int index = 0;
    // A scale without an entry of its own makes findData return -1, which falls back to the first
    // entry below.
    if (!fit_)
        index = zoomBox_->findData(int(scale()));
    zoomBox_->setCurrentIndex(std::max(index, 0));
}

void CheckWindow::zoomToFit() {
    fit_ = true;
    // fit_ is already set at this point, so the zoom box switches to Fit. The scroll bars are then
    // put to zero to show the picture from its top left corner.
    applyScale(fitScale(), QPoint(0, 0), nullptr);
    for (CheckPicturePane *pane : panes_) {
        pane->horizontalScrollBar()->setValue(0);
        pane->verticalScrollBar()->setValue(0);
    }
}

void CheckWindow::zoomTo(int level) {
    fit_ = false;
    // The level is held between the first and last entries of kZoomLevels, which therefore has to
    // be sorted and not empty; zoomBy's binary searches need the same.
    applyScale(std::clamp(level, kZoomLevels.front(), kZoomLevels.back()),
               panes_[0]->viewport()->rect().center(), nullptr);
}

// A step in goes to the next level above the scale shown, a step out to
// the next below it, and below 1x to Fit when the picture is larger than
// the view.
void CheckWindow::zoomBy(int steps, QPoint anchor, CheckPicturePane *at) {
    double target = scale();
    bool fit = false;
    for (; steps > 0; --steps) {
        // The tiny addend keeps a scale just under a whole number from being floored one too low.
        // From 3x, with 2 and 4 as neighbouring levels, the search finds 4. Any scale below 1 goes
        // to exactly 1 first, and past the last level the target stays there.
        const auto next = std::upper_bound(kZoomLevels.begin(), kZoomLevels.end(),
                                           int(std::floor(target + 1e-9)));
        target = target < 1.0 ? 1.0 : (next == kZoomLevels.end() ? kZoomLevels.back() : *next);
        fit = false;
    }
    for (; steps < 0; ++steps) {
        // Mirror image of the step in: the scale is rounded up and the entry before the first
        // level not below it is taken, so 3x between levels 2 and 4 goes to 2.
        const auto below =
            std::lower_bound(kZoomLevels.begin(), kZoomLevels.end(), int(std::ceil(target - 1e-9)));
        if (below != kZoomLevels.begin()) {
            target = *(below - 1);
        } else if (fitScale() < 1.0) {
            target = fitScale();
            fit = true;
        }
    }
    // fit_ is written only now, after the last step, so steps that pass through several levels
    // cause a single rescale.
    fit_ = fit;
    applyScale(target, anchor, at);
}

void CheckWindow::zoomIn() { zoomBy(1, panes_[0]->viewport()->rect().center(), nullptr); }

void CheckWindow::zoomOut() { zoomBy(-1, panes_[0]->viewport()->rect().center(), nullptr); }

void CheckWindow::showHover(QPoint pixel) {
    // Testing x is enough, since pixelAt reports a position off the picture as (-1, -1).
    if (!checked_ || pixel.x() < 0) {
        hover_->clear();
        return;
    }
    const int x = pixel.x(), y = pixel.y();
    using quiventa::Pixel;
    const quiventa::Picture &printed = checked_->printed;
    const quiventa::StandardReading &standard = checked_->report.standard;
    const Pixel p = printed.at(x, y);
    const QString printedText = p == Pixel::Black   ? tr("printed black")
                                : p == Pixel::White ? tr("printed white")
                                                    : tr("not printed");
    QString standardText = tr("not in the standard picture");
    // The hovered pixel lies in the rectangle of both pictures and may be outside the standard
    // one, so its bounds are tested before black() is asked.
    if (standard.ok && x < standard.width && y < standard.height)
        standardText = standard.black(x, y) ? tr("standard black") : tr("standard white");
    QString text = tr("x %1, y %2: %3, %4").arg(x).arg(y).arg(printedText, standardText);
    // An unpainted pixel has no entry to name. For a painted one the lookup may still come back
    // empty, and the text then ends with the two colours.
    if (p != Pixel::Unpainted) {
        if (const auto entry = checked_->entries.entryOfPixel(x, y))
            text += tr("; painted by the entry at line %1, column %2")
                        .arg(entry->line)
                        .arg(entry->column);
    }
    hover_->setText(text);
}

// On the side of the main window with the more room, as wide as that room
// allows, at the main window's top: covering the main window would make it
// repaint once uncovered, and the drawn image would be gone. Where neither
// side has the least width (a main window in the middle of a small
// screen), the window keeps that width at the screen's edge, below the
// main window's picture area, so that the picture stays in view.
QRect CheckWindow::placeBeside(const QRect &main, const QRect &client, int pictureBottom,
                               const QRect &room, const QSize &smallest) {
    const int leastWidth = std::max(kLeastWidth, smallest.width());
    // This window's frame is not known before it is first shown; the
    // window manager gives it the main window's.
    const QSize frame = main.size() - client.size();
    const int titleHeight = client.top() - main.top();
    const int leftBorder = client.left() - main.left();
    const int roomRight = room.right() - main.right() - kGap - frame.width();
    const int roomLeft = main.left() - room.left() - kGap - frame.width();
    const bool right = roomRight >= roomLeft;
    const int beside = right ? roomRight : roomLeft;
    const int width = std::clamp(
        beside, leastWidth,
        std::max(leastWidth, std::min(kStartSize.width(), room.width() - frame.width())));
    const bool covers = beside < leastWidth;
    // Beside: at the main window's top. Over it: its frame below the
    // picture area, as long as that leaves it the least height.
    int top = main.top();
    int least = client.height();
    if (covers) {
        least = std::max(kLeastHeight, smallest.height());
        top = std::min(pictureBottom + 1 + kGap, room.bottom() + 1 - frame.height() - least);
    }
    top = std::max(top, room.top());
    // As tall as the main window at least, and within the screen below its
    // top; at most three quarters of the screen, since a compositor that
    // places windows itself may put it lower.
    const int tallest = std::min(room.bottom() + 1 - top - frame.height(), room.height() * 3 / 4);
    const int height = std::clamp(kStartSize.height(), least, std::max(least, tallest));
    // The frame's left edge.
    const int x = right
                      ? std::min(main.right() + 1 + kGap, room.right() + 1 - width - frame.width())
                      : std::max(main.left() - kGap - width - frame.width(), room.left());
    return QRect(x + leftBorder, top + titleHeight, width, height);
}

void CheckWindow::placeBeside(const QWidget &mainWindow, int pictureHeight) {
    const QRect main = mainWindow.frameGeometry();
    const QScreen *screen = mainWindow.screen();
    const QRect room = screen ? screen->availableGeometry()
                              : main.adjusted(-kStartSize.width(), 0, kStartSize.width(), 0);
    const QRect client(mainWindow.mapToGlobal(QPoint(0, 0)), mainWindow.size());
    // A Wayland client learns no window's place: the compositor places the
    // window, and there is no picture area to keep clear of.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        pictureHeight = 0;
    const QRect place =
        placeBeside(main, client, client.top() + pictureHeight - 1, room, minimumSizeHint());
    resize(place.size());
    // move() places the frame.
    move(place.topLeft() - (client.topLeft() - main.topLeft()));
}

// The findings' list with "Apply this edit" under it, also in the context
// menu of a finding.
QWidget *CheckWindow::findingsPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(findings_, 1);
    applyEdit_ = new QPushButton(tr("&Apply this edit"));
    applyEdit_->setObjectName("applyEdit");
    applyEdit_->setAutoDefault(false);
    applyEdit_->setEnabled(false);
    connect(applyEdit_, &QPushButton::clicked, this, &CheckWindow::applyChosenEdit);
    auto *row = new QHBoxLayout;
    row->addWidget(applyEdit_);
    row->addStretch(1);
    layout->addLayout(row);
    findings_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(findings_, &QListWidget::customContextMenuRequested, this, &CheckWindow::findingsMenu);
    connect(findings_, &QListWidget::currentRowChanged, this, &CheckWindow::syncEditButton);
    return page;
}

void CheckWindow::findingsMenu(QPoint at) {
    QListWidgetItem *item = findings_->itemAt(at);
    if (!item)
        return;
    findings_->setCurrentItem(item);
    QMenu menu(this);
    menu.setObjectName("findingMenu");
    QAction *apply = menu.addAction(tr("&Apply this edit"), this, &CheckWindow::applyChosenEdit);
    apply->setEnabled(applyEdit_->isEnabled());
    menu.exec(findings_->viewport()->mapToGlobal(at));
}

// Each finding's place and edit as places of the text checked, which the
// edits made since then move.
void CheckWindow::trackFindings() {
    followed_.clear();
    for (const quiventa::Finding &f : checked_->report.findings) {
        Followed followed;
        if (const auto place = quiventa::placeOfFinding(*checked_, f))
            followed.place = quiventa::FollowedRange{place->offset, place->offset + place->length};
        followed.edit = quiventa::replacementOfFinding(*checked_, f);
        followed_.push_back(std::move(followed));
    }
    syncEditButton();
}

void CheckWindow::followCheck(std::shared_ptr<const quiventa::CheckedText> checked,
                              const QString &report) {
    // The panes, the list and the report keep the place they show.
    const QPoint scroll(panes_[0]->horizontalScrollBar()->value(),
                        panes_[0]->verticalScrollBar()->value());
    const int findingsScroll = findings_->verticalScrollBar()->value();
    const int chosen = findings_->currentRow();
    const int reportScroll = report_->verticalScrollBar()->value();
    takeCheck(std::move(checked), report);
    if (fit_) {
        zoomToFit();
    } else {
        applyScale(scale(), panes_[0]->viewport()->rect().center(), nullptr);
        panes_[0]->horizontalScrollBar()->setValue(scroll.x());
        panes_[0]->verticalScrollBar()->setValue(scroll.y());
    }
    if (chosen >= 0 && chosen < findings_->count())
        findings_->setCurrentRow(chosen, QItemSelectionModel::NoUpdate);
    findings_->verticalScrollBar()->setValue(findingsScroll);
    report_->verticalScrollBar()->setValue(reportScroll);
}

void CheckWindow::textEdited(std::size_t from, std::size_t removed, std::size_t inserted) {
    for (std::size_t row = 0; row < followed_.size(); ++row) {
        Followed &f = followed_[row];
        if (f.edit)
            quiventa::followEdit(f.edit->range, from, removed, inserted);
        if (f.place && !f.place->stale) {
            quiventa::followEdit(*f.place, from, removed, inserted);
            if (f.place->stale)
                markStale(int(row));
        }
    }
    syncEditButton();
}

bool CheckWindow::findingStale(int row) const {
    return row >= 0 && std::size_t(row) < followed_.size() && followed_[std::size_t(row)].place &&
           followed_[std::size_t(row)].place->stale;
}

void CheckWindow::markStale(int row) {
    if (QListWidgetItem *item = findings_->item(row)) {
        item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        item->setToolTip(tr("Its text has changed since the check."));
    }
}

void CheckWindow::syncEditButton() {
    const int row = findings_->currentRow();
    applyEdit_->setEnabled(row >= 0 && std::size_t(row) < followed_.size() &&
                           followed_[std::size_t(row)].edit &&
                           !followed_[std::size_t(row)].edit->range.stale);
}

void CheckWindow::applyChosenEdit() {
    const int row = findings_->currentRow();
    if (row < 0 || std::size_t(row) >= followed_.size())
        return;
    const std::optional<quiventa::TextReplacement> &edit = followed_[std::size_t(row)].edit;
    if (!edit || edit->range.stale)
        return;
    emit editRequested(edit->range.offset, edit->range.end, edit->text);
}
