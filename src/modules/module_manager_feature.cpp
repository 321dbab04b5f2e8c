#include "modules/module_manager_feature.h"

#include <QAction>

#include "modules/module_file.h"
#include "modules/module_manager_window.h"
#include "modules/module_saving.h"
#include "modules/page_recording.h"
#include "platform/app_paths.h"
#include "shell/shell_context.h"

namespace qg::modules {

ModuleManagerFeature::ModuleManagerFeature(const shell::ShellContext& context, CurrentModule& current,
                                           std::function<bool()> rightPaneShown, QObject* parent)
    : QObject(parent),
      dialogs_(context.dialogs),
      owner_(context.window),
      current_(current),
      state_(platform::programPath(QStringLiteral("Data/modules.ini"))),
      recording_(std::make_unique<PageRecording>(context.pages, std::move(rightPaneShown))) {
    // The module used last comes back; one whose file has gone since leaves no module, as at a first start.
    if (const QString last = state_.lastModule(); !last.isEmpty() && current_.isEmpty()) {
        loadModule(last, current_);
    }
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
        window_ =
            new ModuleManagerWindow(current_, dialogs_, moduleFolder(), owner_, &state_, recording_.get());
    }
    if (!window_->isVisible()) {
        window_->clearView();
    }
    // A window that went behind the browser or was minimized comes back, with its step editor.
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    if (StepEditorWindow* editor = window_->editor(); editor != nullptr && editor->isVisible()) {
        editor->showNormal();
        editor->raise();
    }
}

}  // namespace qg::modules
