#pragma once

#include <memory>

#include "modules/current_module.h"

namespace qg::accounts {
class SiteAccountsFeature;
}

namespace qg::capture {
class ColourPickerFeature;
}

namespace qg::downloads {
class Downloads;
}

namespace qg::favorites {
class FavoritesSession;
}

namespace qg::modules {
class ModuleManagerFeature;
class ModuleRunnerFeature;
}  // namespace qg::modules

namespace qg::page_commands {
class FindInPage;
class FullScreen;
class OfflineMode;
class PageCommands;
class PageDumps;
class PageZoom;
class PrintCommands;
class SavePageCommand;
}  // namespace qg::page_commands

namespace qg::session {
class SessionKeeper;
}

namespace qg::shell {
class FileOpener;
class MainWindow;
class SystemHotKeys;
class TrayIcon;
}  // namespace qg::shell

namespace qg::tools {
class HelpMenu;
class ProgramStarter;
class SettingsStore;
class ToolsMenu;
}  // namespace qg::tools

namespace qg::apps {

// What the menus start outside the program; a null entry is the desktop's own.
struct Launchers {
    shell::FileOpener* textFiles = nullptr;
    tools::ProgramStarter* programs = nullptr;
};

// Every feature of the browser, made here and nowhere else, each on the main window's context (or the
// small parts of it that it needs), for the program and for the tests that drive the real window. The
// window keeps the widgets and the layout; features that take part in start-up and shutdown join it as
// participants. Dialogs and windows of the features are made when first used.
class QuillgateFeatures {
public:
    // favorites may be null (no favorites store in this run); it must outlive the window's pane.
    // launchers: what the menus start outside the program; null: the desktop's own.
    QuillgateFeatures(shell::MainWindow& window, favorites::FavoritesSession* favorites,
                      const Launchers* launchers = nullptr);
    ~QuillgateFeatures();
    QuillgateFeatures(const QuillgateFeatures&) = delete;
    QuillgateFeatures& operator=(const QuillgateFeatures&) = delete;

    page_commands::PageCommands& pageCommands() const { return *pageCommands_; }
    page_commands::PrintCommands& print() const { return *print_; }
    page_commands::SavePageCommand& saveAs() const { return *saveAs_; }
    page_commands::OfflineMode& offline() const { return *offline_; }
    page_commands::FullScreen& fullScreen() const { return *fullScreen_; }
    page_commands::PageDumps& dumps() const { return *dumps_; }
    page_commands::FindInPage& findInPage() const { return *findInPage_; }
    tools::ToolsMenu& tools() const { return *tools_; }
    tools::HelpMenu& help() const { return *help_; }
    accounts::SiteAccountsFeature& siteAccounts() const { return *siteAccounts_; }
    // Empty at start-up; the module manager replaces it, the runner and the posting mode use it.
    modules::CurrentModule& currentModule() { return currentModule_; }
    modules::ModuleRunnerFeature& moduleRunner() const { return *moduleRunner_; }
    modules::ModuleManagerFeature& moduleManager() const { return *moduleManager_; }
    capture::ColourPickerFeature& colourPicker() const { return *colourPicker_; }
    downloads::Downloads& downloads() const { return *downloads_; }
    session::SessionKeeper& session() const { return *session_; }
    shell::SystemHotKeys& systemHotKeys() const { return *hotKeys_; }
    shell::TrayIcon& trayIcon() const { return *trayIcon_; }

private:
    class FavoritesParticipant;
    class DownloadsParticipant;
    class SessionParticipant;

    void makePageCommands(const Launchers& launchers);
    void makeMenus(const Launchers& launchers);

    shell::MainWindow& window_;
    modules::CurrentModule currentModule_;
    // Children of the window, with their turns in its start-up and shutdown: they go with it.
    shell::TrayIcon* trayIcon_ = nullptr;
    shell::SystemHotKeys* hotKeys_ = nullptr;
    session::SessionKeeper* session_ = nullptr;
    std::unique_ptr<FavoritesParticipant> favorites_;
    downloads::Downloads* downloads_ = nullptr;

    std::unique_ptr<page_commands::PageCommands> pageCommands_;
    std::unique_ptr<page_commands::PageZoom> zoom_;
    std::unique_ptr<page_commands::FindInPage> findInPage_;
    std::unique_ptr<shell::FileOpener> desktopTextFiles_;
    std::unique_ptr<page_commands::PrintCommands> print_;
    std::unique_ptr<page_commands::SavePageCommand> saveAs_;
    std::unique_ptr<page_commands::OfflineMode> offline_;
    std::unique_ptr<page_commands::FullScreen> fullScreen_;
    std::unique_ptr<page_commands::PageDumps> dumps_;
    // F8, F9 and F10 on the current module.
    std::unique_ptr<modules::ModuleRunnerFeature> moduleRunner_;
    std::unique_ptr<tools::ProgramStarter> detachedPrograms_;
    std::unique_ptr<tools::SettingsStore> settingsFile_;
    std::unique_ptr<tools::ToolsMenu> tools_;
    std::unique_ptr<tools::HelpMenu> help_;
    std::unique_ptr<modules::ModuleManagerFeature> moduleManager_;
    std::unique_ptr<accounts::SiteAccountsFeature> siteAccounts_;
    // Alt+F, the tools menu and the account toolbar's button; goes first, before the toolbar.
    std::unique_ptr<capture::ColourPickerFeature> colourPicker_;
};

}  // namespace qg::apps
