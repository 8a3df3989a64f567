/*
 * Gives Qt a factory that picks accessible objects by class name, and adds the picture area to the
 * window's children at the index just past those Qt counts. childCount(), child() and
 * indexOfChild() must agree on that index: if Qt counts 5 children, the picture area is index 5 of
 * 6.
 */
#include "mainwindowaccessible.h"

#include "shell/canvas.h"
#include "shell/checkpicturepane.h"
#include "shell/frmmain.h"
#include "shell/pictureareaaccessible.h"

namespace {

QAccessibleInterface *makeAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("frmMain"))
        if (auto *window = qobject_cast<frmMain *>(object))
            return new MainWindowAccessible(window);
    if (className == QLatin1String("Canvas"))
        if (auto *canvas = qobject_cast<Canvas *>(object))
            if (auto *window = qobject_cast<frmMain *>(canvas->parent()))
                return new PictureAreaAccessible(canvas, window);
    // The Check window's pictures are images, named by their labels.
    if (className == QLatin1String("CheckPicturePane"))
        if (auto *pane = qobject_cast<CheckPicturePane *>(object))
            return new QAccessibleWidget(pane, QAccessible::Graphic);
    // Null sends Qt on to its other factories and then to the base class's name, so other widgets
    // keep their usual objects.
    return nullptr;
}

} // namespace

MainWindowAccessible::MainWindowAccessible(frmMain *window)
    : QAccessibleWidget(window, QAccessible::Window) {}

void MainWindowAccessible::install() {
    // The static's initializer runs once, so calling this again installs nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface *MainWindowAccessible::pictureArea() const {
    auto *window = static_cast<frmMain *>(widget());
    // Qt keeps the object it made through the factory and returns the same one later, so the
    // caller must not delete it.
    return QAccessible::queryAccessibleInterface(&window->canvas());
}

// The picture area comes after the controls.
int MainWindowAccessible::childCount() const { return QAccessibleWidget::childCount() + 1; }

QAccessibleInterface *MainWindowAccessible::child(int index) const {
    if (index == QAccessibleWidget::childCount())
        return pictureArea();
    return QAccessibleWidget::child(index);
}

int MainWindowAccessible::indexOfChild(const QAccessibleInterface *child) const {
    if (child && child->object() == &static_cast<frmMain *>(widget())->canvas())
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}
