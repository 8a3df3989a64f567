/*
 * Presents the picture area as a childless graphic whose name, description, rectangle and actions
 * are read from the window on each call, so none of them is cached here. Both pointers are
 * QPointers and turn null when their object is destroyed, so the methods test window_ before using
 * it. Listing and lookup both pass menu texts through plainText, so a name given out by
 * actionNames leads back to its action when it is handed to doAction or keyBindingsForAction.
 */
#include "pictureareaaccessible.h"

#include "shell/canvas.h"
#include "shell/frmmain.h"

#include <QRegularExpression>

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Drops each ampersand that is not followed by another: "&Open..." gives "Open...", and an escaped
// "A && B" keeps one and gives "A & B".
QString plainText(const QAction *action) {
    QString text = action->text();
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

} // namespace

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
    // The window gives the area in its own coordinates, while accessibility clients expect screen
    // coordinates; only the corner needs mapping, as the size stays the same.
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

void *PictureAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void *: the action interface is the second base,
    // so its address differs from that of this object.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QAction *PictureAreaAccessible::action(const QString &name) const {
    if (!window_)
        return nullptr;
    // Disabled actions are found too, and the first of two equal names wins; doAction tests for
    // enabled itself.
    for (QAction *action : window_->pictureMenu().actions())
        if (!action->isSeparator() && plainText(action) == name)
            return action;
    return nullptr;
}

QStringList PictureAreaAccessible::actionNames() const {
    QStringList names;
    if (!window_)
        return names;
    names << showMenuAction();
    for (const QAction *action : window_->pictureMenu().actions())
        if (!action->isSeparator())
            names << plainText(action);
    return names;
}

QString PictureAreaAccessible::localizedActionName(const QString &name) const {
    if (name == showMenuAction())
        return QAccessibleActionInterface::localizedActionName(name);
    return name;
}

QString PictureAreaAccessible::localizedActionDescription(const QString &name) const {
    if (name == showMenuAction())
        return QAccessibleActionInterface::localizedActionDescription(name);
    return name;
}

// Run once the bridge has answered: an action may open a modal dialog.
void PictureAreaAccessible::doAction(const QString &name) {
    if (!window_)
        return;
    // Tested before the lookup, since this standard name stands for the menu itself and not for an
    // entry in it.
    if (name == showMenuAction()) {
        QMetaObject::invokeMethod(window_, &frmMain::showPictureMenu, Qt::QueuedConnection);
        return;
    }
    // An unknown name or a disabled action is ignored without any report.
    if (QAction *found = action(name); found && found->isEnabled())
        QMetaObject::invokeMethod(found, &QAction::trigger, Qt::QueuedConnection);
}

QStringList PictureAreaAccessible::keyBindingsForAction(const QString &name) const {
    if (name == showMenuAction())
        return {QKeySequence(Qt::Key_Menu).toString(QKeySequence::NativeText),
                QKeySequence(Qt::SHIFT | Qt::Key_F10).toString(QKeySequence::NativeText)};
    if (const QAction *found = action(name))
        return {found->shortcut().toString(QKeySequence::NativeText)};
    return {};
}
