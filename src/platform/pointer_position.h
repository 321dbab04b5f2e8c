#pragma once

#include <QPoint>
#include <optional>

// Where the mouse pointer is in the display's own pixels. The toolkit's positions are device-independent:
// at a device-pixel ratio of 2 they reach only every second pixel of the display, so whatever must land on
// one exact screen pixel (the colour picker, the screenshot overlays) asks the window system directly.
namespace qg::platform {

// The pointer on the X11 root window, in its pixels; nullopt where there is no X11 connection or the
// pointer is on another screen of the display.
std::optional<QPoint> nativePointerPosition();

}  // namespace qg::platform
