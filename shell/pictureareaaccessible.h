// What assistive technology sees of the main window's picture area: the
// part of the client area above the controls that images are drawn onto.
// It has no widget of its own (the window's canvas draws straight onto
// the window), so it is an accessible object of the canvas, a child of
// the window's accessible object.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class Canvas;
class QAction;
class frmMain;

// Its actions are the picture menu's (Open..., Save Image As..., Copy
// Image, Check..., Fix Text) with their shortcuts, and the menu itself.
class PictureAreaAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PictureAreaAccessible(Canvas *canvas, frmMain *window);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString &name) const override;
    QString localizedActionDescription(const QString &name) const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

private:
    // The menu's action of that name (its text without the mnemonic).
    QAction *action(const QString &name) const;

    QPointer<Canvas> canvas_;
    QPointer<frmMain> window_;
};
