#include "capture/colour_picker_feature.h"

#include <QAction>

#include "capture/colour_picker_window.h"
#include "shell/shell_context.h"

namespace qg::capture {

ColourPickerFeature::ColourPickerFeature(const shell::ShellContext& context, QObject* parent)
    : QObject(parent), hotKeys_(context.hotKeys) {
    context.menu.colourPicker->setEnabled(true);
    connect(context.menu.colourPicker, &QAction::triggered, this, &ColourPickerFeature::open);
    hotKeys_.setColourPickerKeyHandler(this);
}

ColourPickerFeature::~ColourPickerFeature() {
    hotKeys_.setColourPickerKeyHandler(nullptr);
    delete window_.data();  // a top-level window of its own, without an owner
}

ColourPickerWindow* ColourPickerFeature::window() const {
    return window_;
}

void ColourPickerFeature::open() {
    // A closed window is replaced: every opening starts afresh, with picking on and the fields empty.
    if (window_ != nullptr && !window_->isVisible()) {
        delete window_.data();
    }
    if (window_ == nullptr) {
        window_ = new ColourPickerWindow;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ColourPickerFeature::colourPickerKey() {
    open();
    window_->togglePicking();
}

}  // namespace qg::capture
