// The window that Check... opens: three pictures of the text in Text1 side
// by side (as the printing product prints it, as a standard XBM reader
// shows it, and the difference), zoomable, with the pixel under the mouse
// and the entry that painted it; below them the findings, each selecting
// its place in Text1 when clicked, and the report's text. Beside the main
// window and modeless, so that both stay usable.
//
// It is not one of the program's forms: coming back from it to the main
// window is no activation and does not repaint the main window, like
// coming back from a message box.
#pragma once

#include "core/check/followedranges.h"
#include "shell/checkpicturepane.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quiventa {
struct CheckedText;
struct CheckReport;
} // namespace quiventa

class CheckWindow : public QDialog {
    Q_OBJECT
public:
    // The zoom levels after "Fit", in view pixels per image pixel.
    static constexpr std::array<int, 8> kZoomLevels = {1, 2, 3, 4, 6, 8, 12, 16};

    CheckWindow();
    ~CheckWindow() override;

    // Shows the check of a text under `title` with the report's text; a
    // hidden window is placed beside `mainWindow` first (whose top
    // `pictureHeight` pixels, its picture, it never covers), an open one
    // keeps its place and comes to the front. The zoom stays as it was
    // chosen.
    void showCheck(const QString &title, std::shared_ptr<const quiventa::CheckedText> checked,
                   const QString &report, const QWidget &mainWindow, int pictureHeight = 0);

    QString reportText() const;
    // The check's text report in the user's language (the installed
    // translators'); callable off the window's thread.
    static QString wordedReport(const quiventa::CheckReport &report);
    CheckPicturePane *pane(CheckPicturePane::Layer layer) const;
    // The scale the pictures are shown at now.
    double scale() const;
    // The scale that shows the whole picture in each of the panes.
    double fitScale() const;
    // Whether the zoom is "Fit" (the scale then follows the window's size).
    bool fits() const;
    QString hoverText() const;
    // The text checked; a finding's range is a place in it.
    std::shared_ptr<const std::string> checkedText() const;
    // Says that the text has changed since the check, so that its findings'
    // places no longer hold.
    void showTextChanged();

    // Following the text while the window is open: the check of the text
    // as it is now replaces the one shown, keeping the zoom and the place
    // the panes show, without bringing the window to the front.
    void followCheck(std::shared_ptr<const quiventa::CheckedText> checked, const QString &report);
    // The text checked had `removed` bytes at `from` replaced with
    // `inserted`: the findings' places move with it until the next check,
    // and a finding whose own text was edited no longer has one.
    void textEdited(std::size_t from, std::size_t removed, std::size_t inserted);
    // Whether the finding in row `row` of the list still has its place.
    bool findingStale(int row) const;
    // Asks for the edit of the finding chosen in the list, as "Apply this
    // edit" does.
    void applyChosenEdit();

    // Where the window goes beside a main window of frame `main` and client
    // size `client`, on a screen whose free part is `room`: the client
    // rectangle (its frame taken as the main window's).
    // The main window's picture area ends at `pictureBottom` (the last row,
    // global); `client` is its client rectangle; the window is never made
    // smaller than `smallest`.
    static QRect placeBeside(const QRect &main, const QRect &client, int pictureBottom,
                             const QRect &room, const QSize &smallest = {});

public slots:
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    // One of kZoomLevels.
    void zoomTo(int level);

signals:
    // A finding was clicked: the range of Text1's text it is about.
    void findingChosen(qulonglong offset, qulonglong length);
    // "Apply this edit": Text1's bytes [from, to) are to become `text`
    // (in the box's own form).
    void editRequested(qulonglong from, qulonglong to, const std::string &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeBeside(const QWidget &mainWindow, int pictureHeight);
    // Shows a check: its report, its pictures in every pane, the standard
    // reader's refusal where there is one, and its findings.
    void takeCheck(std::shared_ptr<const quiventa::CheckedText> checked, const QString &report);
    void fillFindings();
    void applyScale(double scale, QPoint anchor, CheckPicturePane *at);
    void zoomBy(int steps, QPoint anchor, CheckPicturePane *at);
    void showHover(QPoint pixel);
    void chooseFinding(QListWidgetItem *item);
    void syncZoomBox();
    QWidget *findingsPage();
    void trackFindings();
    void markStale(int row);
    void findingsMenu(QPoint at);
    void syncEditButton();

    std::shared_ptr<const quiventa::CheckedText> checked_;
    std::array<CheckPicturePane *, 3> panes_{};
    QLabel *standardNote_;
    QComboBox *zoomBox_;
    QLabel *hover_;
    QTabWidget *tabs_;
    QListWidget *findings_;
    QPushButton *applyEdit_ = nullptr;
    // Each finding's place and edit in the text as it is now, by row.
    struct Followed {
        std::optional<quiventa::FollowedRange> place;
        std::optional<quiventa::TextReplacement> edit;
    };
    std::vector<Followed> followed_;
    QPlainTextEdit *report_;
    bool fit_ = true;
};
