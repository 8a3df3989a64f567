#include "transientcover.h"

#include "shell/programwindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TransientCover::TransientCover(QObject *parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

TransientCover::~TransientCover() = default;

bool TransientCover::isPassing(const QObject *object) {
    if (const auto *widget = qobject_cast<const QWidget *>(object)) {
        if (!widget->isWindow() || programwindow::isProgramWindow(widget))
            return false;
        switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
            return true;
        default:
            break;
        }
        // Modal dialogs (file dialogs, message boxes) and the progress
        // window of long work; not a modeless window that stays open.
        return widget->isModal() || qobject_cast<const QProgressDialog *>(widget);
    }
    // A window without a widget: a drag's icon and the like. Widgets'
    // own native windows are seen through their widgets.
    if (const auto *window = qobject_cast<const QWindow *>(object)) {
        if (window->inherits("QWidgetWindow") || window->parent())
            return false;
        const Qt::WindowType type = window->type();
        return type == Qt::ToolTip || type == Qt::Popup || type == Qt::Drawer;
    }
    return false;
}

bool TransientCover::explainsExposure() const {
    if (!shown_.isEmpty() || (hidePending_ && !sinceHide_.isValid()))
        return true;
    return sinceHide_.isValid() && sinceHide_.elapsed() < kAfterHideMs;
}

void TransientCover::uncovered() {
    // Counted from when the event loop runs again: the exposures may wait
    // behind long work done on the window's thread meanwhile.
    hidePending_ = true;
    sinceHide_.invalidate();
    QTimer::singleShot(0, this, [this] {
        if (hidePending_)
            sinceHide_.start();
    });
}

void TransientCover::forget(QObject *window) {
    if (shown_.remove(window))
        uncovered();
}

bool TransientCover::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
        if (isPassing(watched) && !shown_.contains(watched)) {
            shown_.insert(watched);
            connect(watched, &QObject::destroyed, this, &TransientCover::forget,
                    Qt::UniqueConnection);
        }
        break;
    case QEvent::Hide:
        forget(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
