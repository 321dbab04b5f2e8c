/*
 * Routes each hot-key press to the colour picker or the module handler. busy_ is set for the whole
 * call, so a press that arrives while a handler runs is dropped. That can happen inside a message
 * box's own event loop.
 */
#include "shell/hot_key_dispatcher.h"

namespace qg::shell {

HotKeyDispatcher::HotKeyDispatcher(platform::Dialogs& dialogs, QWidget* dialogParent, QObject* parent)
    : QObject(parent), dialogs_(dialogs), dialogParent_(dialogParent) {}

void HotKeyDispatcher::dispatch(HotKey key) {
    if (busy_) {
        return;
    }
    busy_ = true;
    emit dispatched(key);
    // Alt+F is tested before any module check, so it works with no module and whatever acceptsKeys
    // says.
    if (key == HotKey::AltF) {
        if (colourPicker_ != nullptr) {
            colourPicker_->colourPickerKey();
        }
    } else if (moduleKeys_ != nullptr && !moduleKeys_->acceptsKeys()) {
        // A key meant for a page the user cannot see, maybe typed into another program: nothing happens.
    } else if (moduleKeys_ == nullptr || !moduleKeys_->hasCurrentModule()) {
        platform::showMessage(dialogs_, dialogParent_, QStringLiteral("没有模块！"));
    } else if (key == HotKey::F8) {
        moduleKeys_->runSteps();
    } else if (key == HotKey::F9) {
        moduleKeys_->refillPrevious();
    } else {
        // Only F10 is left here.
        moduleKeys_->convertAttachments();
    }
    busy_ = false;
}

}  // namespace qg::shell
