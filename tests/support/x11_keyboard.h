#pragma once

#include <QString>
#include <QStringList>

// Keys typed on the X display as from any window (through xdotool), and the keyboard's lock state.
namespace qg::testing {

// Runs xdotool with these arguments; true when it ran and succeeded.
bool xdotool(const QStringList& arguments);

// Whether the lock of a lock key ("Num_Lock", "Caps_Lock") is on; false when there is no display.
bool lockIsOn(const QString& lockKey);

// Switches a lock key on for the life of the object, and back to its former state at the end, so that a
// failing assertion cannot leave the display's lock on for the tests that follow. An empty key does nothing.
class ScopedLock {
public:
    explicit ScopedLock(const QString& lockKey);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool isOn() const;  // the lock is on now (always true for an empty key)

private:
    QString key_;
    bool wasOn_ = false;
};

}  // namespace qg::testing
