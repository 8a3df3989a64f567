// What a real desktop's screen shows, on X11 and on Wayland alike, for
// window tests that run under Xvfb (scripts/with-xvfb.sh) and under
// weston's headless compositor (scripts/with-weston.sh).
//
// A Wayland client cannot read the screen nor learn where its windows are:
// the screen comes from weston-screenshooter, and a window is found in it
// by its own rendering, pixel for pixel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace quiventa::testing {

// Whether the desktop under test is a Wayland one.
bool onWayland();

// The whole screen in device pixels (RGB32), or a null image when it
// cannot be had.
QImage screenshot();

// The top-left corner of the first place where `part` lies in `picture`
// pixel for pixel, if any.
std::optional<QPoint> placeOf(const QImage &picture, const QImage &part);

// `area` of `widget` (its whole rect when empty) as the widget renders it,
// in device pixels: what the screen must show of it.
QImage rendering(QWidget *widget, const QRect &area = {});

// Whether the screen shows `part` somewhere, pixel for pixel, within the
// window tests' screen timeout.
bool screenShows(const QImage &part);

} // namespace quiventa::testing
