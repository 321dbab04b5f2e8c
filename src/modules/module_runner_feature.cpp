#include "modules/module_runner_feature.h"

#include "modules/module_runner.h"
#include "modules/window_runner_input.h"
#include "platform/app_paths.h"
#include "shell/browser_page.h"
#include "shell/browser_view.h"
#include "shell/inert_web_page.h"
#include "shell/main_window.h"
#include "shell/profile_cookies.h"

namespace qg::modules {

ModuleRunnerFeature::ModuleRunnerFeature(shell::MainWindow& window, CurrentModule& module)
    : input_(std::make_unique<WindowRunnerInput>(window.rightBrowser())),
      fragmentEnginePage_(std::make_unique<shell::InertWebPage>(window.profile())) {
    fragmentPage_ = std::make_unique<shell::BrowserPage>(
        fragmentEnginePage_.get(), shell::ProfileCookies::of(window.profile()), nullptr);
    runner_ = std::make_unique<ModuleRunner>(
        window.context(), module,
        RunnerTools{clipboard_, *input_, fragmentPage_.get(),
                    platform::programPath(QStringLiteral("Data/webdata.html")), [&window] {
                        return window.isSplitView() && window.isVisible() && !window.isMinimized();
                    }});
}

ModuleRunnerFeature::~ModuleRunnerFeature() = default;

}  // namespace qg::modules
