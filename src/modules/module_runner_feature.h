#pragma once

#include <functional>
#include <memory>

#include "modules/current_module.h"
#include "platform/clipboard.h"

class QObject;
class QWidget;

namespace qg::shell {
class Page;
struct ShellContext;
}  // namespace qg::shell

namespace qg::modules {

class ModuleRunner;
class WindowRunnerInput;

// The module runner on the main window: F8, F9 and F10 act on the right-hand browser and the selected
// tab, through the desktop's clipboard, with a hidden inert page of the context rendering the
// semi-automatic fill's fragments.
class ModuleRunnerFeature {
public:
    // rightBrowser takes the runner's key presses; rightPaneShown tells whether the user sees it.
    ModuleRunnerFeature(const shell::ShellContext& context, CurrentModule& module, QWidget* rightBrowser,
                        std::function<bool()> rightPaneShown);
    ~ModuleRunnerFeature();
    ModuleRunnerFeature(const ModuleRunnerFeature&) = delete;
    ModuleRunnerFeature& operator=(const ModuleRunnerFeature&) = delete;

    ModuleRunner& runner() const { return *runner_; }

private:
    platform::SystemClipboard clipboard_;
    std::unique_ptr<WindowRunnerInput> input_;
    // Declared in the order they are made; they go in reverse, the runner first.
    std::unique_ptr<shell::Page> fragmentPage_;
    std::unique_ptr<ModuleRunner> runner_;
    // Takes Esc while a fully automatic run is under way, before the page (which would stop loading on
    // it) or any other widget of the window gets it.
    std::unique_ptr<QObject> stopKey_;
};

}  // namespace qg::modules
