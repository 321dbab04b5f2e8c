#include "apps/quillgate_features.h"

#include <QAction>

#include "accounts/account_bar.h"
#include "accounts/site_accounts_feature.h"
#include "capture/colour_picker_feature.h"
#include "downloads/downloads.h"
#include "favorites/favorites_session.h"
#include "modules/module_manager_feature.h"
#include "modules/module_runner_feature.h"
#include "page_commands/find_in_page.h"
#include "page_commands/full_screen.h"
#include "page_commands/offline_mode.h"
#include "page_commands/page_commands.h"
#include "page_commands/page_dumps.h"
#include "page_commands/page_zoom.h"
#include "page_commands/print_commands.h"
#include "page_commands/save_page.h"
#include "platform/app_paths.h"
#include "session/session_file.h"
#include "session/session_keeper.h"
#include "session/shared_cookie_loader.h"
#include "shell/browser_tables.h"
#include "shell/browser_view.h"
#include "shell/file_opener.h"
#include "shell/identity_profiles.h"
#include "shell/main_window.h"
#include "shell/shell_participant.h"
#include "shell/system_hot_keys.h"
#include "shell/tab_manager.h"
#include "shell/tray_icon.h"
#include "shell/window_keys.h"
#include "tools/help_menu.h"
#include "tools/settings_store.h"
#include "tools/system_tools.h"
#include "tools/tools_menu.h"

namespace qg::apps {

// The favorites store and its pane: opened once the first page is on its way, or before that when first used
// (the pane shown, a page bookmarked), at the latest at shutdown, which closes and compacts the file. Opening
// derives the key of system.ini and reads the database, which would hold the first page up.
class QuillgateFeatures::FavoritesParticipant final : public QObject, public shell::ShellParticipant {
public:
    FavoritesParticipant(favorites::FavoritesSession& session, shell::MainWindow& window)
        : session_(session), window_(window) {}

    // The pane, opening the store first when it has not been opened yet.
    favorites::FavoritesPane* pane() {
        if (!opened_) {
            opened_ = true;
            session_.open(window_, window_.favoritesFrame());
        }
        return session_.pane();
    }

    void atFirstPageLoading() override { pane(); }
    void atShutdownBegin() override {
        pane();
        session_.closeDatabase();
    }
    void atShutdownEnd() override { session_.compactDatabase(); }

private:
    favorites::FavoritesSession& session_;
    shell::MainWindow& window_;
    bool opened_ = false;
};

// The shared jar's cookies for the first page at once and the rest once it is on its way; then the tabs a
// crashed run left are offered, and the session file is kept until the window closes. A child of the window,
// like the keeper: the window's end is the session's clean end, also when the features have gone before it.
class QuillgateFeatures::SessionParticipant final : public QObject, public shell::ShellParticipant {
public:
    SessionParticipant(session::SessionKeeper& keeper, session::SharedCookieLoader* cookies, QObject* window)
        : QObject(window), keeper_(keeper), cookies_(cookies) {}

    void atFirstTabOpening(const QString& address) override {
        if (cookies_ != nullptr) {
            cookies_->loadFor({address});
        }
    }
    void atFirstPageLoading() override {
        if (cookies_ != nullptr) {
            cookies_->loadRest();
        }
        keeper_.start();
    }
    void atShutdownBegin() override { keeper_.end(); }

private:
    session::SessionKeeper& keeper_;
    session::SharedCookieLoader* cookies_;
};

// Downloads that a crashed run left are offered once the first page is on its way. A child of the window,
// like the downloads.
class QuillgateFeatures::DownloadsParticipant final : public QObject, public shell::ShellParticipant {
public:
    DownloadsParticipant(downloads::Downloads& downloads, QObject* window)
        : QObject(window), downloads_(downloads) {}

    void atFirstPageLoading() override { downloads_.offerLeftBehind(); }

private:
    downloads::Downloads& downloads_;
};

QuillgateFeatures::QuillgateFeatures(shell::MainWindow& window, favorites::FavoritesSession* favorites,
                                     const Launchers* launchers)
    : window_(window) {
    const shell::ShellContext context = window.context();
    // The notification-area icon and the system-wide hot keys come once the first page is on its way; the
    // icon goes before the favorites file is compacted.
    trayIcon_ = new shell::TrayIcon(window.windowTitle(), &window);
    window.addParticipant(*trayIcon_);
    hotKeys_ = new shell::SystemHotKeys(context.hotKeys, &window);
    if (window.options().registerHotKeys) {
        window.addParticipant(*hotKeys_);
    }
    // The session goes first among those with a turn at shutdown's beginning: its file is gone before
    // anything else shuts down.
    session_ = new session::SessionKeeper(window.tabs(), context.identities, context.dialogs, context.window,
                                          session::sessionFilePath());
    window.addParticipant(
        *new SessionParticipant(*session_, session::SharedCookieLoader::of(context.profile), &window));
    if (favorites != nullptr) {
        favorites_ = std::make_unique<FavoritesParticipant>(*favorites, window);
        window.addParticipant(*favorites_);
        QObject::connect(context.toolbar.favorites, &QAction::toggled, favorites_.get(),
                         [participant = favorites_.get()](bool shown) {
                             if (shown) {
                                 participant->pane();
                             }
                         });
        shell::addWindowKeys(&window, shell::browserKeys(shell::BrowserCommand::BookmarkPage),
                             [participant = favorites_.get()] {
                                 if (favorites::FavoritesPane* pane = participant->pane()) {
                                     pane->bookmarkCurrentPage();
                                 }
                             });
    }
    downloads_ = new downloads::Downloads(context.profile, context.dialogs, context.window,
                                          context.downloadsButton.bar, context.downloadsButton.rect,
                                          platform::programPath(QStringLiteral("Data/downloads.json")));
    shell::addWindowKeys(context.window, shell::browserKeys(shell::BrowserCommand::DownloadsList),
                         [list = downloads_] { list->showList(); });
    window.addParticipant(*new DownloadsParticipant(*downloads_, &window));
    shell::IdentityProfiles& identities = window.identities();
    QObject::connect(&identities, &shell::IdentityProfiles::profileAdded, downloads_,
                     [list = downloads_](QWebEngineProfile* profile) { list->watchProfile(profile); });
    pageCommands_ = std::make_unique<page_commands::PageCommands>(context);
    zoom_ = std::make_unique<page_commands::PageZoom>(context.pages, context.statusLine);
    shell::addWindowKeys(context.window, shell::browserKeys(shell::BrowserCommand::ZoomIn),
                         [zoom = zoom_.get()] { zoom->step(1); });
    shell::addWindowKeys(context.window, shell::browserKeys(shell::BrowserCommand::ZoomOut),
                         [zoom = zoom_.get()] { zoom->step(-1); });
    shell::addWindowKeys(context.window, shell::browserKeys(shell::BrowserCommand::ZoomReset),
                         [zoom = zoom_.get()] { zoom->step(0); });
    findInPage_ = std::make_unique<page_commands::FindInPage>(context.pages, *context.footBar);
    shell::addWindowKeys(context.window, shell::browserKeys(shell::BrowserCommand::FindInPage),
                         [find = findInPage_.get()] { find->open(); });
    const auto rightPaneShown = [&window] {
        return window.isSplitView() && window.isVisible() && !window.isMinimized();
    };
    moduleRunner_ = std::make_unique<modules::ModuleRunnerFeature>(context, currentModule_,
                                                                   window.rightBrowser(), rightPaneShown);
    const Launchers chosen = launchers != nullptr ? *launchers : Launchers{};
    makePageCommands(chosen);
    makeMenus(chosen);
    moduleManager_ = std::make_unique<modules::ModuleManagerFeature>(context, currentModule_, rightPaneShown);
    siteAccounts_ = std::make_unique<accounts::SiteAccountsFeature>(
        context, [&window](const QString& url, const accounts::SiteAccountsFeature::ProfileFor& profileFor) {
            return profileFor ? window.tabs().openInNewTab(url, profileFor) != nullptr
                              : (window.openInNewTab(url), true);
        });
    colourPicker_ = std::make_unique<capture::ColourPickerFeature>(context);
    if (QAction* button = siteAccounts_->bar()->colourPickerAction()) {
        button->setEnabled(true);
        QObject::connect(button, &QAction::triggered, colourPicker_.get(),
                         &capture::ColourPickerFeature::open);
    }
}

// The commands of the 文件 and 查看 menus on the pages: printing, saving, offline, full screen, the page
// dumps.
void QuillgateFeatures::makePageCommands(const Launchers& launchers) {
    shell::MainWindow& window = window_;
    const shell::ShellContext context = window.context();
    desktopTextFiles_ = std::make_unique<shell::DesktopFileOpener>();
    shell::FileOpener& textFiles = launchers.textFiles != nullptr ? *launchers.textFiles : *desktopTextFiles_;

    print_ = std::make_unique<page_commands::PrintCommands>(context.menu, window.tabs(), context.window);
    saveAs_ = std::make_unique<page_commands::SavePageCommand>(context.menu, context.pages, context.profile,
                                                               context.dialogs, context.window);
    offline_ = std::make_unique<page_commands::OfflineMode>(context.profile, context.menu.workOffline);
    // The identity tabs' profiles save, go offline and download like the ordinary one.
    QObject::connect(&window.identities(), &shell::IdentityProfiles::profileAdded, offline_.get(),
                     [offline = offline_.get(), save = saveAs_.get()](QWebEngineProfile* profile) {
                         offline->addProfile(profile);
                         save->watchProfile(profile);
                     });
    for (shell::BrowserView* browser : window.tabs().browsers()) {
        offline_->watch(browser->page());
    }
    offline_->watch(window.rightBrowser()->page());
    QObject::connect(
        &window.tabs(), &shell::TabManager::browserCreated, offline_.get(),
        [offline = offline_.get()](shell::BrowserView* browser) { offline->watch(browser->page()); });
    fullScreen_ = std::make_unique<page_commands::FullScreen>(window, context.menu, window.tabs());

    dumps_ = std::make_unique<page_commands::PageDumps>(context.pages, context.dialogs, context.window,
                                                        textFiles, platform::programFolder());
    QObject::connect(context.menu.pageSource, &QAction::triggered, dumps_.get(),
                     &page_commands::PageDumps::dumpSource);
    QObject::connect(context.menu.pageCookie, &QAction::triggered, dumps_.get(),
                     &page_commands::PageDumps::dumpCookie);
    context.menu.pageSource->setEnabled(true);
    context.menu.pageCookie->setEnabled(true);
}

// The 工具 and 帮助 menus: the system tools, the settings dialog and help.
void QuillgateFeatures::makeMenus(const Launchers& launchers) {
    const shell::ShellContext context = window_.context();
    detachedPrograms_ = std::make_unique<tools::DetachedProgramStarter>();
    settingsFile_ = std::make_unique<tools::ConfFileSettingsStore>();
    tools::ProgramStarter& programs =
        launchers.programs != nullptr ? *launchers.programs : *detachedPrograms_;
    tools_ = std::make_unique<tools::ToolsMenu>(context, window_, programs, *settingsFile_);
    help_ = std::make_unique<tools::HelpMenu>(context, window_);
}

QuillgateFeatures::~QuillgateFeatures() {
    if (favorites_ != nullptr) {
        window_.removeParticipant(*favorites_);
    }
}

}  // namespace qg::apps
