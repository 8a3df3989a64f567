// Gives every window of the program the X screen's default colormap.
//
// Qt's xcb plugin creates a colormap of its own for its windows, even for the
// screen's own TrueColor visual. The pixels are right either way, but tools
// that read the screen colormap by colormap (xwd -root, and the screenshot
// tools built on it) then compose a window lying wholly inside another
// window of the program wrongly: a message box over its main window came
// out as one black rectangle. With the default colormap, which for the
// screen's visual maps pixels exactly as Qt's does, the screen holds one
// colormap and every reader sees what is shown.
#pragma once

#include <QObject>

class X11DefaultColormap : public QObject {
    Q_OBJECT
public:
    // Watches every native window that the program creates from now on;
    // does nothing on other platforms. Safe to call more than once.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
