#pragma once

#include <QWindow>

// The window that shows the whole desktop, so that screen pixels can be grabbed in desktop coordinates
// whichever monitor shows them.
namespace qg::platform {

// The X11 root window; 0 on platforms without one (grab each screen by itself there).
WId desktopRootWindow();

}  // namespace qg::platform
