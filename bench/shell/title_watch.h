#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

// Last: Xlib defines names (Bool, Status) that Qt's headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Tells the moment a window whose name holds a token appears on the X display. It listens to the display's
// events (windows created, their names changed) instead of polling, so that watching costs the programs
// under measurement no processor time of their own.
namespace qg::bench {

class TitleWatch {
public:
    TitleWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            return;
        }
        // Windows come and go while they are looked at: a vanished one is simply not a match.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XFlush(display_);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    }
    ~TitleWatch() {
        notifier_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    TitleWatch(const TitleWatch&) = delete;
    TitleWatch& operator=(const TitleWatch&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    // Runs the event loop (the local server answers meanwhile) until a window named with token shows, at
    // most timeoutMs; the window, or 0.
    Window waitFor(const QByteArray& token, int timeoutMs) {
        token_ = token;
        found_ = 0;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto connection = QObject::connect(notifier_.get(), &QSocketNotifier::activated, &loop, [&] {
            if (drain() != 0) {
                loop.quit();
            }
        });
        limit.start(timeoutMs);
        // Events read before the loop started are already in Xlib's queue, where the notifier cannot see
        // them.
        if (drain() == 0) {
            loop.exec();
        }
        QObject::disconnect(connection);
        return found_;
    }

private:
    Window drain() {
        while (found_ == 0 && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify) {
                // Names of top-level windows, and the windows a window manager's frame may hold.
                const Window window = event.xcreatewindow.window;
                XSelectInput(display_, window, PropertyChangeMask | SubstructureNotifyMask);
                if (named(window)) {
                    found_ = window;
                }
            } else if (event.type == PropertyNotify &&
                       (event.xproperty.atom == netWmName_ || event.xproperty.atom == XA_WM_NAME) &&
                       named(event.xproperty.window)) {
                found_ = event.xproperty.window;
            }
        }
        XFlush(display_);
        return found_;
    }

    bool named(Window window) const {
        if (token_.isEmpty()) {
            return false;
        }
        bool found = false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, netWmName_, 0, 1024, False, utf8_, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            found = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count))
                        .contains(token_);
        }
        if (data != nullptr) {
            XFree(data);
        }
        char* name = nullptr;
        if (!found && XFetchName(display_, window, &name) != 0 && name != nullptr) {
            found = QByteArray(name).contains(token_);
        }
        if (name != nullptr) {
            XFree(name);
        }
        return found;
    }

    Display* display_;
    Atom netWmName_ = 0;
    Atom utf8_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray token_;
    Window found_ = 0;
};

}  // namespace qg::bench
