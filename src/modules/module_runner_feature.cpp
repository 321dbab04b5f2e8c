#include "modules/module_runner_feature.h"

#include "modules/module_runner.h"
#include "modules/window_runner_input.h"
#include "platform/app_paths.h"
#include "shell/shell_context.h"

namespace qg::modules {

ModuleRunnerFeature::ModuleRunnerFeature(const shell::ShellContext& context, CurrentModule& module,
                                         QWidget* rightBrowser, std::function<bool()> rightPaneShown)
    : input_(std::make_unique<WindowRunnerInput>(rightBrowser)),
      fragmentPage_(context.hiddenPages != nullptr ? context.hiddenPages->makeInertPage() : nullptr) {
    runner_ = std::make_unique<ModuleRunner>(
        context, module,
        RunnerTools{clipboard_, *input_, fragmentPage_.get(),
                    platform::programPath(QStringLiteral("Data/webdata.html")), std::move(rightPaneShown)});
}

ModuleRunnerFeature::~ModuleRunnerFeature() = default;

}  // namespace qg::modules
