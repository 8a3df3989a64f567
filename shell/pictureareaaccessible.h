// What assistive technology sees of the main window's picture area: the
// part of the client area above the controls that images are drawn onto.
// It has no widget of its own (the window's canvas draws straight onto
// the window), so it is an accessible object of the canvas, a child of
// the window's accessible object.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class Canvas;
class frmMain;

class PictureAreaAccessible : public QAccessibleInterface {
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

private:
    QPointer<Canvas> canvas_;
    QPointer<frmMain> window_;
};
