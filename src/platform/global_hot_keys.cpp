/*
 * Grabs key combinations on the X11 root window so that their presses reach this process whatever
 * window has the focus. registerHotKey turns a Qt key and its modifiers into an X keycode and
 * mask, grabs it once for each NumLock and CapsLock state, and records it. nativeEventFilter
 * strips the lock bits from each press and compares it with the records. The NumLock bit is read
 * once in the constructor and shared by grabbing, ungrabbing and matching.
 */
#include "platform/global_hot_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

// Xlib and xcb come after every Qt header: their macros (None, Bool, Status) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace qg::platform {

namespace {

// All of these stay null or zero when the application has no X11 connection.
struct X11Handles {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// Empty handles when there is no QGuiApplication or the platform is not X11; callers check them
// and return early.
X11Handles x11Handles() {
    X11Handles handles;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr || x11->connection() == nullptr) {
        return handles;
    }
    handles.display = x11->display();
    handles.connection = x11->connection();
    handles.root = static_cast<xcb_window_t>(DefaultRootWindow(handles.display));
    return handles;
}

// Only function keys, letters and digits map; anything else gives NoSymbol, which registerHotKey
// refuses. Qt::Key_C is two past Key_A, so it gives XK_a + 2, the lowercase XK_c.
KeySym keySymOf(Qt::Key key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return XK_F1 + (key - Qt::Key_F1);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return XK_0 + (key - Qt::Key_0);
    }
    return NoSymbol;
}

// Alt is taken as Mod1 and Meta as Mod4, so Control plus Alt gives XCB_MOD_MASK_CONTROL |
// XCB_MOD_MASK_1.
quint16 modifierMaskOf(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= XCB_MOD_MASK_1;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= XCB_MOD_MASK_4;
    }
    return mask;
}

// The modifier bit that NumLock sets on this server (usually Mod2).
quint16 findNumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr) {
        return 0;
    }
    quint16 mask = 0;
    // Row i of the modifier map holds the keycodes bound to modifier i, from Shift at 0 to Mod5 at
    // 7. If NumLock's keycode is found in row 4, the mask is 1 << 4, which is Mod2. Without a
    // NumLock keycode the mask stays 0.
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = static_cast<quint16>(1U << modifier);
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The lock states a grab has to cover, so that the key also arrives with NumLock or CapsLock on.
QList<quint16> lockVariants(quint16 numLockMask) {
    // With NumLock on Mod2 the variants are none, Lock, Mod2 and Mod2|Lock; without a NumLock key,
    // only the first two.
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLockMask != 0) {
        variants << numLockMask << static_cast<quint16>(numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

void ungrabKey(const X11Handles& x11, quint8 keycode, quint16 modifiers, quint16 numLockMask) {
    for (quint16 variant : lockVariants(numLockMask)) {
        xcb_ungrab_key(x11.connection, keycode, x11.root, static_cast<quint16>(modifiers | variant));
    }
}

}  // namespace

GlobalHotKeys::GlobalHotKeys(QObject* parent) : QObject(parent) {
    const X11Handles x11 = x11Handles();
    if (x11.display != nullptr) {
        numLockMask_ = findNumLockMask(x11.display);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter goes first, so that no press is matched while the grabs are being released.
GlobalHotKeys::~GlobalHotKeys() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    ungrabAll();
}

int GlobalHotKeys::registerHotKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const X11Handles x11 = x11Handles();
    const KeySym symbol = keySymOf(key);
    if (x11.connection == nullptr || symbol == NoSymbol) {
        return 0;
    }
    const KeyCode keycode = XKeysymToKeycode(x11.display, symbol);
    if (keycode == 0) {
        return 0;
    }
    const quint16 mask = modifierMaskOf(modifiers);
    // Checked requests: a combination that another client holds answers BadAccess, which fails this
    // registration instead of reaching the connection's error handler.
    bool granted = true;
    for (quint16 variant : lockVariants(numLockMask_)) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(x11.connection, 1, x11.root, static_cast<quint16>(mask | variant), keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(x11.connection, cookie)) {
            std::free(error);
            granted = false;
        }
    }
    // A single refused variant releases all of them, the granted ones too, so no partial grab
    // stays and nothing is recorded.
    if (!granted) {
        ungrabKey(x11, keycode, mask, numLockMask_);
        xcb_flush(x11.connection);
        return 0;
    }
    xcb_flush(x11.connection);
    // Ids start at 1, so 0 never names a grab.
    const int id = nextId_++;
    grabs_.append(Grab{id, keycode, mask});
    return id;
}

void GlobalHotKeys::ungrabAll() {
    const X11Handles x11 = x11Handles();
    if (x11.connection == nullptr) {
        return;
    }
    for (const Grab& grab : std::as_const(grabs_)) {
        ungrabKey(x11, grab.keycode, grab.modifiers, numLockMask_);
    }
    grabs_.clear();
    xcb_flush(x11.connection);
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || grabs_.isEmpty()) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking off the high bit treats presses sent by other clients like real ones.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    const quint16 ignored = static_cast<quint16>(XCB_MOD_MASK_LOCK | numLockMask_);
    const quint16 relevant =
        static_cast<quint16>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    // Control pressed with NumLock on arrives as Control|Mod2; this leaves Control, which equals
    // the stored mask of a Control grab.
    const quint16 state = static_cast<quint16>(press->state & ~ignored & relevant);
    for (const Grab& grab : std::as_const(grabs_)) {
        if (grab.keycode == press->detail && grab.modifiers == state) {
            // Reported after the native event has been handled: receivers may open modal windows.
            QMetaObject::invokeMethod(
                this, [this, id = grab.id] { emit activated(id); }, Qt::QueuedConnection);
            // Returning true consumes the press, so Qt does not deliver it as an ordinary key
            // event.
            return true;
        }
    }
    return false;
}

}  // namespace qg::platform
