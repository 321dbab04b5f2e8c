#include "x11_keyboard.h"

#include <QProcess>
#include <memory>

// Xlib's macros (None, Status, Bool) clash with Qt's names: it comes after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace qg::testing {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool lockIsOn(const QString& lockKey) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    // The keyboard extension answers only once the client has introduced itself.
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    const KeySym keySym = XStringToKeysym(lockKey.toLatin1().constData());
    if (keySym == NoSymbol || !XkbQueryExtension(display.get(), &opcode, &event, &error, &major, &minor)) {
        return false;
    }
    // The modifier that the key locks (Lock for Caps_Lock, usually Mod2 for Num_Lock).
    const unsigned int mask = XkbKeysymToModifiers(display.get(), keySym);
    XkbStateRec state{};
    if (mask == 0 || XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    return (state.locked_mods & mask) != 0;
}

ScopedLock::ScopedLock(const QString& lockKey) : key_(lockKey) {
    if (key_.isEmpty()) {
        return;
    }
    wasOn_ = lockIsOn(key_);
    if (!wasOn_) {
        xdotool({QStringLiteral("key"), key_});
    }
}

ScopedLock::~ScopedLock() {
    if (!key_.isEmpty() && lockIsOn(key_) != wasOn_) {
        xdotool({QStringLiteral("key"), key_});
    }
}

bool ScopedLock::isOn() const {
    return key_.isEmpty() || lockIsOn(key_);
}

}  // namespace qg::testing
