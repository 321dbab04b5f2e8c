/*
 * Builds and owns the objects behind the page, tools and help menus of one main window. Launchers
 * passed in replace the default text-file opener and program starter, but the defaults are created
 * either way. Offline mode watches every browser page: the tabs open now, the right-hand browser,
 * and each new browser the tab manager announces.
 */
#include "tools/menu_features.h"

#include <QAction>

#include "platform/app_paths.h"
#include "shell/browser_view.h"
#include "shell/full_screen.h"
#include "shell/main_window.h"
#include "shell/offline_mode.h"
#include "shell/page_dumps.h"
#include "shell/print_commands.h"
#include "shell/save_page.h"
#include "shell/tab_manager.h"
#include "shell/file_opener.h"
#include "tools/help_menu.h"
#include "tools/settings_store.h"
#include "tools/system_tools.h"
#include "tools/tools_menu.h"

namespace qg::tools {

MenuFeatures::MenuFeatures(shell::MainWindow& window, const Launchers& launchers)
    : desktopTextFiles_(std::make_unique<shell::DesktopFileOpener>()),
      detachedPrograms_(std::make_unique<DetachedProgramStarter>()),
      settingsFile_(std::make_unique<ConfFileSettingsStore>()) {
    // A null entry in launchers falls back to a member-owned default, which lives as long as this
    // object.
    shell::FileOpener& textFiles =
        launchers.textFiles != nullptr ? *launchers.textFiles : *desktopTextFiles_;
    ProgramStarter& programs = launchers.programs != nullptr ? *launchers.programs : *detachedPrograms_;
    const shell::ShellContext context = window.context();

    print_ = std::make_unique<shell::PrintCommands>(window);
    saveAs_ = std::make_unique<shell::SavePageCommand>(window);
    offline_ = std::make_unique<shell::OfflineMode>(window.profile(), context.menu.workOffline);
    for (shell::BrowserView* browser : window.tabs().browsers()) {
        offline_->watch(browser->page());
    }
    offline_->watch(window.rightBrowser()->page());
    QObject::connect(
        &window.tabs(), &shell::TabManager::browserCreated, offline_.get(),
        [offline = offline_.get()](shell::BrowserView* browser) { offline->watch(browser->page()); });
    fullScreen_ = std::make_unique<shell::FullScreen>(window);

    dumps_ = std::make_unique<shell::PageDumps>(context.pages, context.dialogs, context.window, textFiles,
                                                platform::programFolder());
    QObject::connect(context.menu.pageSource, &QAction::triggered, dumps_.get(),
                     &shell::PageDumps::dumpSource);
    QObject::connect(context.menu.pageCookie, &QAction::triggered, dumps_.get(),
                     &shell::PageDumps::dumpCookie);
    // Both dump actions are enabled only after their handlers are connected.
    context.menu.pageSource->setEnabled(true);
    context.menu.pageCookie->setEnabled(true);

    tools_ = std::make_unique<ToolsMenu>(window, programs, *settingsFile_);
    help_ = std::make_unique<HelpMenu>(window);
}

// Defined here, where every owned type is complete, as the std::unique_ptr deleter requires.
MenuFeatures::~MenuFeatures() = default;

}  // namespace qg::tools
