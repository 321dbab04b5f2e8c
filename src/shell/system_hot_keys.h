#pragma once

#include <QHash>
#include <QObject>

#include "shell/hot_key_dispatcher.h"
#include "shell/shell_participant.h"

namespace qg::platform {
class GlobalHotKeys;
}

namespace qg::shell {

// The four system-wide hot keys (F8, F9, F10, Alt+F): grabbed once the first page is on its way, so that
// the grabs do not hold up the first page, and every press handed to the one dispatcher.
class SystemHotKeys final : public QObject, public ShellParticipant {
    Q_OBJECT
public:
    // A child of parent (the window), like the dispatcher it serves.
    SystemHotKeys(HotKeyDispatcher& dispatcher, QObject* parent);

    // Grabs the keys in the order F8, F9, F10, Alt+F; a second call does nothing. A key that another
    // program holds is not reported: it simply never arrives.
    void grab();
    // The id the grab of key returned; 0 before the grab or when the key could not be grabbed.
    int id(HotKey key) const { return ids_.key(key, 0); }

    void atFirstPageLoading() override { grab(); }

private:
    HotKeyDispatcher& dispatcher_;
    platform::GlobalHotKeys* keys_ = nullptr;
    QHash<int, HotKey> ids_;
};

}  // namespace qg::shell
