#include "shell/hot_key_dispatcher.h"

namespace qg::shell {

namespace {

void runIfSet(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

}  // namespace

HotKeyDispatcher::HotKeyDispatcher(platform::Dialogs& dialogs, QWidget* dialogParent, QObject* parent)
    : QObject(parent), dialogs_(dialogs), dialogParent_(dialogParent) {}

void HotKeyDispatcher::dispatch(HotKey key) {
    if (busy_) {
        return;
    }
    busy_ = true;
    emit dispatched(key);
    if (key == HotKey::AltF) {
        runIfSet(actions_.colourPicker);
    } else if (!actions_.hasCurrentModule || !actions_.hasCurrentModule()) {
        platform::showMessage(dialogs_, dialogParent_, QStringLiteral("没有模块！"));
    } else if (key == HotKey::F8) {
        runIfSet(actions_.runSteps);
    } else if (key == HotKey::F9) {
        runIfSet(actions_.refillPrevious);
    } else {
        runIfSet(actions_.convertAttachments);
    }
    busy_ = false;
}

}  // namespace qg::shell
