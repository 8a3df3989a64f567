/*
 * Answers accessibility queries about the picture area with what the main window says of it: name,
 * description and rectangle. The canvas is only the object the answers belong to. Both are held as
 * QPointers, which turn null when the widget is destroyed, so the methods that use the window
 * check it first.
 */
#include "pictureareaaccessible.h"

#include "shell/canvas.h"
#include "shell/frmmain.h"

#include <QWidget>

PictureAreaAccessible::PictureAreaAccessible(Canvas *canvas, frmMain *window)
    : canvas_(canvas), window_(window) {}

bool PictureAreaAccessible::isValid() const { return canvas_ && window_; }

QObject *PictureAreaAccessible::object() const { return canvas_; }

QWindow *PictureAreaAccessible::window() const {
    return window_ ? window_->windowHandle() : nullptr;
}

QAccessibleInterface *PictureAreaAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface *PictureAreaAccessible::parent() const {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

QAccessibleInterface *PictureAreaAccessible::child(int) const { return nullptr; }

int PictureAreaAccessible::childCount() const { return 0; }

// -1 is Qt's answer for "not a child", in keeping with a child count of 0.
int PictureAreaAccessible::indexOfChild(const QAccessibleInterface *) const { return -1; }

QString PictureAreaAccessible::text(QAccessible::Text t) const {
    if (!window_)
        return {};
    switch (t) {
    case QAccessible::Name:
        return window_->pictureAreaName();
    case QAccessible::Description:
        return window_->pictureAreaDescription();
    default:
        return {};
    }
}

void PictureAreaAccessible::setText(QAccessible::Text, const QString &) {}

QRect PictureAreaAccessible::rect() const {
    if (!window_)
        return {};
    const QRect area = window_->pictureArea();
    // Accessibility wants screen coordinates. Only the corner needs mapping: a corner at (0, 0) in
    // a window at (100, 50) becomes (100, 50), and the size stays.
    return QRect(window_->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::Role PictureAreaAccessible::role() const { return QAccessible::Graphic; }

QAccessible::State PictureAreaAccessible::state() const {
    QAccessible::State state;
    if (!window_ || !window_->isVisible())
        state.invisible = true;
    // Shown text for reading only; the area takes no keyboard focus.
    state.readOnly = true;
    return state;
}
