// The main window's accessible object: the window with its controls, as
// Qt gives it, and its picture area as one more child (see
// PictureAreaAccessible).
#pragma once

#include <QAccessibleWidget>

class frmMain;

class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(frmMain *window);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // Makes Qt build these objects for the main window and its canvas;
    // called once, before the first main window is shown.
    static void install();

private:
    QAccessibleInterface *pictureArea() const;
};
