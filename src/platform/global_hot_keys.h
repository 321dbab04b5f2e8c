#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

// System-wide hot keys: a key combination grabbed on the X root window is reported here whichever window has
// the keyboard focus. Presses arrive through a native event filter and are reported through activated() after
// the event has been handled, so that a receiver may open modal windows.
namespace qg::platform {

class GlobalHotKeys final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKeys(QObject* parent = nullptr);
    ~GlobalHotKeys() override;

    // Grabs key with exactly the given modifiers (Shift, Control, Alt, Meta); NumLock and CapsLock do not
    // matter. Returns the id that activated() reports, or 0 when the key cannot be grabbed (no X11 display,
    // an unknown key, or another program holds the combination).
    int registerHotKey(Qt::Key key, Qt::KeyboardModifiers modifiers);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated(int id);

private:
    struct Grab {
        int id;
        quint8 keycode;
        quint16 modifiers;
    };

    void ungrabAll();

    QList<Grab> grabs_;
    quint16 numLockMask_ = 0;
    int nextId_ = 1;
};

}  // namespace qg::platform
