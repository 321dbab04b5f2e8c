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

void ColourPickerFeature::open() {
    if (window_ == nullptr) {
        window_ = new ColourPickerWindow;
        window_->setAttribute(Qt::WA_DeleteOnClose);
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
