// Whether the program's own passing windows (menus, dialogs, message boxes,
// progress windows, tooltips, a drag's icon) cover the main window or have
// just uncovered it, so that the exposure they cause can be told from the
// window system's own repaints.
//
// The main window's exposure paints the background over the picture; the
// windows the program opens itself in the course of a request must not
// cost the user the picture. Their exposures only show the framebuffer
// again (what they covered, with the picture), while a resize, a
// minimising, another program's window or an activation still repaint.
//
// The program's forms (the main window, the About window) and modeless
// windows that stay open beside the main window (the Check window) are not
// passing windows: they cover like another program does.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

class TransientCover : public QObject {
    Q_OBJECT
public:
    // After a passing window has gone, the exposures the window system
    // sends for it arrive within this time of the event loop running again.
    static constexpr int kAfterHideMs = 750;

    explicit TransientCover(QObject *parent = nullptr);
    ~TransientCover() override;

    // Whether an exposure of the main window now is one that a passing
    // window of the program caused.
    bool explainsExposure() const;

    // Something the window system showed over the window for the program's
    // sake has just gone without a window of the program (the icon of a
    // drag from another program, once the drop has been taken).
    void uncovered();

    // Whether `window` (a top-level widget) is one of the passing windows.
    static bool isPassing(const QObject *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget(QObject *window);

    QSet<const QObject *> shown_;
    // Since the last passing window went: waiting for the event loop, then
    // counting the grace time.
    bool hidePending_ = false;
    QElapsedTimer sinceHide_;
};
