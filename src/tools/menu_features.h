#pragma once

#include <memory>

namespace qg::shell {
class FullScreen;
class MainWindow;
class OfflineMode;
class PageDumps;
class PrintCommands;
class SavePageCommand;
class FileOpener;
}  // namespace qg::shell

namespace qg::tools {

class HelpMenu;
class ProgramStarter;
class SettingsStore;
class ToolsMenu;

// What the menus start outside the program; a null entry is the desktop's own.
struct Launchers {
    shell::FileOpener* textFiles = nullptr;
    ProgramStarter* programs = nullptr;
};

// The commands of the 文件, 查看, 工具 and 帮助 menus on the main window: printing, saving, search page,
// offline, full screen, the page dumps, the system tools, the settings dialog and help. Dialogs and
// windows are made when first used.
class MenuFeatures {
public:
    MenuFeatures(shell::MainWindow& window, const Launchers& launchers);
    ~MenuFeatures();
    MenuFeatures(const MenuFeatures&) = delete;
    MenuFeatures& operator=(const MenuFeatures&) = delete;

    shell::PrintCommands& print() const { return *print_; }
    shell::SavePageCommand& saveAs() const { return *saveAs_; }
    shell::OfflineMode& offline() const { return *offline_; }
    shell::FullScreen& fullScreen() const { return *fullScreen_; }
    shell::PageDumps& dumps() const { return *dumps_; }
    ToolsMenu& tools() const { return *tools_; }
    HelpMenu& help() const { return *help_; }

private:
    std::unique_ptr<shell::FileOpener> desktopTextFiles_;
    std::unique_ptr<ProgramStarter> detachedPrograms_;
    std::unique_ptr<SettingsStore> settingsFile_;
    std::unique_ptr<shell::PrintCommands> print_;
    std::unique_ptr<shell::SavePageCommand> saveAs_;
    std::unique_ptr<shell::OfflineMode> offline_;
    std::unique_ptr<shell::FullScreen> fullScreen_;
    std::unique_ptr<shell::PageDumps> dumps_;
    std::unique_ptr<ToolsMenu> tools_;
    std::unique_ptr<HelpMenu> help_;
};

}  // namespace qg::tools
