/*
 * Registers the global hot keys from the table once and forwards each activation whose id it
 * registered to the dispatcher as its HotKey.
 */
#include "shell/system_hot_keys.h"

#include "platform/global_hot_keys.h"
#include "shell/browser_tables.h"

namespace qg::shell {

SystemHotKeys::SystemHotKeys(HotKeyDispatcher& dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher) {}

void SystemHotKeys::grab() {
    if (keys_ != nullptr) {
        return;
    }
    keys_ = new platform::GlobalHotKeys(this);
    for (const GlobalHotKeyRow& entry : globalHotKeyTable()) {
        // A zero id means the grab failed, and that key is left out of ids_.
        if (const int id = keys_->registerHotKey(entry.code, entry.modifiers)) {
            ids_.insert(id, entry.key);
        }
    }
    connect(keys_, &platform::GlobalHotKeys::activated, this, [this](int id) {
        if (ids_.contains(id)) {
            dispatcher_.dispatch(ids_.value(id));
        }
    });
}

}  // namespace qg::shell
