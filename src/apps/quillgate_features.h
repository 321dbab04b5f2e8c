#pragma once

#include <memory>

#include "modules/current_module.h"

namespace qg::accounts {
class SiteAccountsFeature;
}

namespace qg::capture {
class ColourPickerFeature;
}

namespace qg::favorites {
class FavoritesSession;
}

namespace qg::modules {
class ModuleManagerFeature;
class ModuleRunnerFeature;
}  // namespace qg::modules

namespace qg::shell {
class MainWindow;
class PageCommands;
}  // namespace qg::shell

namespace qg::tools {
class MenuFeatures;
struct Launchers;
}  // namespace qg::tools

namespace qg::apps {

// The features of the browser, each an object on the main window's context, wired in one place for the
// program and for the tests that drive the real window.
class QuillgateFeatures {
public:
    // favorites may be null (no favorites store in this run); it must outlive the window's pane.
    // launchers: what the menus start outside the program; null: the desktop's own.
    QuillgateFeatures(shell::MainWindow& window, favorites::FavoritesSession* favorites,
                      const tools::Launchers* launchers = nullptr);
    ~QuillgateFeatures();
    QuillgateFeatures(const QuillgateFeatures&) = delete;
    QuillgateFeatures& operator=(const QuillgateFeatures&) = delete;

    shell::PageCommands& pageCommands() const { return *pageCommands_; }
    tools::MenuFeatures& menuFeatures() const { return *menuFeatures_; }
    accounts::SiteAccountsFeature& siteAccounts() const { return *siteAccounts_; }
    // Empty at start-up; the module manager replaces it, the runner and the posting mode use it.
    modules::CurrentModule& currentModule() { return currentModule_; }
    modules::ModuleRunnerFeature& moduleRunner() const { return *moduleRunner_; }
    modules::ModuleManagerFeature& moduleManager() const { return *moduleManager_; }
    capture::ColourPickerFeature& colourPicker() const { return *colourPicker_; }

private:
    class FavoritesParticipant;

    shell::MainWindow& window_;
    modules::CurrentModule currentModule_;
    std::unique_ptr<FavoritesParticipant> favorites_;
    std::unique_ptr<shell::PageCommands> pageCommands_;
    // F8, F9 and F10 on the current module.
    std::unique_ptr<modules::ModuleRunnerFeature> moduleRunner_;
    std::unique_ptr<tools::MenuFeatures> menuFeatures_;
    std::unique_ptr<modules::ModuleManagerFeature> moduleManager_;
    std::unique_ptr<accounts::SiteAccountsFeature> siteAccounts_;
    // Alt+F, the tools menu and the account toolbar's button; goes first, before the toolbar.
    std::unique_ptr<capture::ColourPickerFeature> colourPicker_;
};

}  // namespace qg::apps
