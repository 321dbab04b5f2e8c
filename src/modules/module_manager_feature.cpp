#include "modules/module_manager_feature.h"

#include <QAction>

#include "modules/module_file.h"
#include "modules/module_manager_window.h"
#include "shell/shell_context.h"

namespace qg::modules {

ModuleManagerFeature::ModuleManagerFeature(const shell::ShellContext& context, CurrentModule& current,
                                           QObject* parent)
    : QObject(parent), dialogs_(context.dialogs), owner_(context.window), current_(current) {
    connect(context.menu.moduleManager, &QAction::triggered, this, &ModuleManagerFeature::open);
    context.menu.moduleManager->setEnabled(true);
}

ModuleManagerFeature::~ModuleManagerFeature() {
    // The window belongs to the main window but works on the current module, which goes with this feature.
    delete window_.data();
}

ModuleManagerWindow* ModuleManagerFeature::window() const {
    return window_.data();
}

void ModuleManagerFeature::open() {
    if (window_ == nullptr) {
        window_ = new ModuleManagerWindow(current_, dialogs_, moduleFolder(), owner_);
    }
    if (!window_->isVisible()) {
        window_->clearView();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace qg::modules
