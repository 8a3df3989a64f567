// What the program's two windows share: the marker that tells the main
// window a top-level widget is one of the program's own windows, and the
// background that every repaint of either window draws.
#pragma once

#include "core/gradient/gradient.h"

#include <QWidget>

namespace programwindow {

// A top-level widget with this property set is one of the program's own
// windows, so that coming back from it to the main window counts as
// activation (message boxes and other transient windows do not carry it).
inline constexpr char kFormProperty[] = "quiventaForm";

inline void markAsProgramWindow(QWidget *window) { window->setProperty(kFormProperty, true); }
inline bool isProgramWindow(const QWidget *window) {
    return window->property(kFormProperty).toBool();
}

// The blue-to-dark background, from fresh components on every call: the
// gradient lowers the ones it is given.
inline void paintBackground(quiventa::DrawingSurface &surface) {
    int red = 0, green = 0, blue = 255;
    quiventa::Gradient(surface, red, green, blue, true);
}

} // namespace programwindow
