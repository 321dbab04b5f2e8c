/*
 * Finds, reads and closes top-level windows on the X display through Xlib; each public function
 * opens its own display connection, which DisplayHandle closes on return. waitForWindow searches
 * the window tree by name until a deadline, windowIconSizes parses the _NET_WM_ICON list,
 * waitForWindowIconSizes polls it, and requestClose sends WM_DELETE_WINDOW. The waits sleep the
 * thread, so nothing in the calling thread's event loop runs while they wait.
 */
#include "x11_windows.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

// Xlib's macros (None, Status, Bool) clash with Qt's names: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qg::testing {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Asks for at most 1024 32-bit units of the UTF-8 _NET_WM_NAME property; a window without it gives
// an empty name.
QString windowName(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // For 8-bit UTF8_STRING data, count is the byte length.
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

// Depth-first: each child's name is checked before its own subtree, and the loop stops at the
// first match. A tree that cannot be queried also gives 0.
Window findByName(Display* display, Window parent, const QString& title) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (windowName(display, children[i]) == title) {
            found = children[i];
        } else {
            found = findByName(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

unsigned long waitForWindow(const QString& title, int timeoutMs) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        return 0;
    }
    QDeadlineTimer deadline(timeoutMs);
    // The do-while searches at least once, even with a zero timeout, and restarts from the root
    // each time so that a window mapped between tries is found.
    do {
        if (Window window = findByName(display.get(), DefaultRootWindow(display.get()), title)) {
            return window;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

QList<QSize> windowIconSizes(unsigned long window) {
    QList<QSize> sizes;
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        return sizes;
    }
    const Atom netWmIcon = XInternAtom(display.get(), "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for up to 16M CARDINAL items and parses only 32-bit data.
    if (XGetWindowProperty(display.get(), window, netWmIcon, 0, 16 * 1024 * 1024, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Width, height, then width x height pixels, picture after picture (32-bit items come as longs).
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        unsigned long at = 0;
        // Example: 24 items holding a 4x4 and a 2x2 picture; at goes 0, 18, 24, which gives sizes
        // 4x4 then 2x2, and 26 > 24 ends the loop.
        while (at + 2 <= count) {
            const unsigned long width = items[at];
            const unsigned long height = items[at + 1];
            // A zero side, or a picture that would run past the end, stops parsing and keeps the
            // sizes already read.
            if (width == 0 || height == 0 || at + 2 + width * height > count) {
                break;
            }
            sizes.append(QSize(static_cast<int>(width), static_cast<int>(height)));
            at += 2 + width * height;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return sizes;
}

QList<QSize> waitForWindowIconSizes(unsigned long window, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QList<QSize> sizes = windowIconSizes(window);
    // Tries again every 50 ms while the list is empty; the last read is returned even when time
    // runs out.
    while (sizes.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(50);
        sizes = windowIconSizes(window);
    }
    return sizes;
}

// A true result means only that the display opened; the window's response is not checked.
bool requestClose(unsigned long window) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    // Sends the queued event to the server now.
    XFlush(display.get());
    return true;
}

}  // namespace qg::testing
