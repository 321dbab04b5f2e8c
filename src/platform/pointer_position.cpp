/*
 * Asks the X server directly for the pointer's position on the desktop root window, in physical
 * pixels. It returns nothing when there is no X11 connection, no root window or no reply.
 */
#include "platform/pointer_position.h"

#include "platform/desktop_root.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace qg::platform {

std::optional<QPoint> nativePointerPosition() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    const auto root = static_cast<xcb_window_t>(desktopRootWindow());
    if (root == 0) {
        return std::nullopt;
    }
    // The xcb reply is malloc'd and owned by the caller; the unique_ptr frees it on every return
    // path.
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr), &std::free);
    if (!reply || reply->same_screen == 0) {
        return std::nullopt;
    }
    return QPoint(reply->root_x, reply->root_y);
}

}  // namespace qg::platform
