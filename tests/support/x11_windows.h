#pragma once

#include <QList>
#include <QSize>
#include <QString>

// What a window manager does for a user, for end-to-end tests against real program windows on the X display.
namespace qg::testing {

// The first top-level window whose name is exactly title, waiting up to timeoutMs; 0 when none appeared.
unsigned long waitForWindow(const QString& title, int timeoutMs);

// The sizes (width x height) of the pictures in the window's _NET_WM_ICON: what a task bar shows.
QList<QSize> windowIconSizes(unsigned long window);
// The same, once the window carries pictures (a program may put them on after showing it), waiting up to
// timeoutMs; empty when none came.
QList<QSize> waitForWindowIconSizes(unsigned long window, int timeoutMs);

// Asks the window to close, as a title bar's close button does (WM_DELETE_WINDOW).
bool requestClose(unsigned long window);

}  // namespace qg::testing
