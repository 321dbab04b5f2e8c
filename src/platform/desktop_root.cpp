#include "platform/desktop_root.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <X11/Xlib.h>

namespace qg::platform {

WId desktopRootWindow() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr) {
        return 0;
    }
    return static_cast<WId>(DefaultRootWindow(x11->display()));
}

}  // namespace qg::platform
