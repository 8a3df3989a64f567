/*
 * Sets the colormap attribute of the program's top-level X11 windows as their native windows come
 * into being. install() puts one filter object on the application; the filter waits for
 * SurfaceCreated and passes the window to the helpers, which ask the X server for its root and
 * visual before changing anything. Built without QUIVENTA_WITH_XCB, install() does nothing.
 */
#include "x11defaultcolormap.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#ifdef QUIVENTA_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

#ifdef QUIVENTA_WITH_XCB
// The default colormap of the screen that `window` lies on, if the window
// uses that screen's own visual; otherwise (an ARGB or GL visual) none.
xcb_colormap_t defaultColormapFor(xcb_connection_t *connection, xcb_window_t window) {
    // With no error pointer given, a failed request yields just a null reply, and the result stays
    // XCB_NONE. The caller owns both replies, hence the frees below.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_colormap_t colormap = XCB_NONE;
    if (attributes && geometry) {
        for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
             xcb_screen_next(&screens)) {
            // Both must match: a colormap belongs to one visual, and the X server answers BadMatch
            // when a window of another visual is given it.
            if (screens.data->root == geometry->root &&
                screens.data->root_visual == attributes->visual)
                colormap = screens.data->default_colormap;
        }
    }
    std::free(attributes);
    std::free(geometry);
    return colormap;
}

void useDefaultColormap(QWindow *window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_colormap_t colormap = defaultColormapFor(connection, id);
    if (colormap == XCB_NONE)
        return;
    xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
    xcb_flush(connection);
}
#endif

} // namespace

void X11DefaultColormap::install() {
#ifdef QUIVENTA_WITH_XCB
    // The filter is a direct child of the application, so finding one means an earlier call
    // installed it; the application also deletes it.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qApp->findChild<X11DefaultColormap *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new X11DefaultColormap(qApp));
#endif
}

// A native window tells that it exists with SurfaceCreated, before it is
// first mapped; its colormap is set then, once.
bool X11DefaultColormap::eventFilter(QObject *watched, QEvent *event) {
#ifdef QUIVENTA_WITH_XCB
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        if (auto *window = qobject_cast<QWindow *>(watched); window && window->isTopLevel())
            useDefaultColormap(window);
    }
#endif
    return QObject::eventFilter(watched, event);
}
