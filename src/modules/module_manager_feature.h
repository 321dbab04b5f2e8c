#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "modules/current_module.h"
#include "modules/module_state.h"

namespace qg::shell {
struct ShellContext;
}
namespace qg::platform {
class Dialogs;
}

namespace qg::modules {

class ModuleManagerWindow;
class PageRecording;

// 网站 › 模块管理: opens the module manager, built on first use as a window owned by the main window.
class ModuleManagerFeature : public QObject {
    Q_OBJECT
public:
    // Connects and enables the menu item; current is the program's current module, which outlives this.
    // The module saved or loaded last in an earlier run becomes current again. rightPaneShown tells
    // whether the user sees the right-hand browser, where the manager records.
    ModuleManagerFeature(const shell::ShellContext& context, CurrentModule& current,
                         std::function<bool()> rightPaneShown = {}, QObject* parent = nullptr);
    ~ModuleManagerFeature() override;

    // Shows the manager; a hidden one opens empty, a shown one (and its open step editor) is only brought
    // back to the front.
    void open();
    // nullptr until the first opening.
    ModuleManagerWindow* window() const;

private:
    platform::Dialogs& dialogs_;
    QWidget* owner_;
    CurrentModule& current_;
    ModuleState state_;
    std::unique_ptr<PageRecording> recording_;
    QPointer<ModuleManagerWindow> window_;
};

}  // namespace qg::modules
