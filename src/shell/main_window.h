#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "favorites/favorites_host.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "shell/banner_rotation.h"
#include "shell/browser_view.h"
#include "shell/hidden_pages.h"
#include "shell/hot_key_dispatcher.h"
#include "shell/main_menu.h"
#include "shell/page.h"
#include "shell/popup_tally.h"
#include "shell/shell_context.h"
#include "shell/shell_options.h"
#include "shell/shell_participant.h"
#include "shell/standard_toolbar.h"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace qg::shell {

class BannerBox;

// An address that shows nothing: a new blank tab's.
bool isBlankAddress(const QString& url);
class DocumentHook;
class DropDownToolButton;
class IdentityProfiles;
class SplitterBar;
class TabManager;

// The main window of quillgate, "- Quillgate": menus, the standard toolbar, the address bar, the tab strip
// with its browsers, the right-hand browser of the split view, the status bar and the banner. Controls keep
// their design names as object names. Features of the program join it through its context (pages, dialogs,
// actions, toolbars, status line, hot keys) and, where they take part in start-up and shutdown, as
// participants.
class MainWindow : public QMainWindow,
                   public favorites::FavoritesHost,
                   public PageProvider,
                   public StatusLine,
                   public FootBarHost,
                   public WindowCommands {
    Q_OBJECT
public:
    // profile: the web profile of every page of the window, which takes it over (it goes after the last
    // page).
    MainWindow(platform::Dialogs& dialogs, QWebEngineProfile* profile, ShellOptions options = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one way of opening an address in a new tab (at most 15 tabs).
    void openInNewTab(const QString& url) override;
    // Title and address of the last title change of a tab browser.
    QString currentPageTitle() const override { return currentPageTitle_; }
    QString currentPageUrl() const override { return currentPageUrl_; }

    TabManager& tabs() const { return *tabs_; }
    // The browser that page and account commands act on: the selected tab's or the right-hand one.
    BrowserView* targetBrowser() const { return targetBrowser_; }
    BrowserView* rightBrowser() const { return rightBrowser_; }
    Page* targetPage() const override;
    Page* selectedTabPage() const override;
    Page* rightPage() const override;
    void showStatusText(const QString& text) override;
    void placeAtFoot(QWidget* bar) override;

    // The start-up steps up to the first tab's page (its request goes out), ahead of showing the window, so
    // that the page loads while the window is being put on screen; the participants must have joined. Showing
    // the window runs them when they have not run yet.
    void openFirstPage();
    // The first tab's browser, made and its page requested before the window (requestFirstPage); taken
    // before the first page is opened, which then puts it in the first tab instead of making one.
    void takeFirstBrowser(std::unique_ptr<BrowserView> browser);

    // What the features get of the shell; valid as long as the window lives.
    ShellContext context();
    // participant takes its turns in start-up and shutdown, in the order participants were added; it must
    // outlive the window's shutdown.
    void addParticipant(ShellParticipant& participant);
    void removeParticipant(ShellParticipant& participant);
    QWidget* favoritesFrame() const;
    QToolBar* accountToolbar() const { return accountToolbar_; }
    // The hidden page of the maker's counter while it loads; null before and after.
    QWebEnginePage* counterPage() const { return counterPage_; }
    QWebEngineProfile* profile() const { return profile_; }
    // The ordinary profile and those of the identity tabs.
    IdentityProfiles& identities() const { return *identities_; }
    HotKeyDispatcher& hotKeyDispatcher() const { return *hotKeys_; }
    DocumentHook& documentHook() const { return *documentHook_; }
    const MainMenu& menu() const { return menu_; }
    const ToolbarActions& toolbar() const { return toolbar_; }
    QString homePage() const { return homePage_; }
    QString lastClosedUrl() const;
    const QStringList& adList() const { return banners_.list(); }
    QString adLink() const { return adLink_; }
    bool isSplitView() const;
    const ShellOptions& options() const { return options_; }

    // The version check: "有新版本，是否更新？" when the maker's "/1.txt" reads exactly "更新" (OK opens the
    // maker's site in a new tab); otherwise "无新版本！", or when the file could not be read a message that
    // says why, unless silentWhenCurrent. done runs afterwards.
    void checkForUpdate(bool silentWhenCurrent, std::function<void()> done = {}) override;

    // New values of the settings file, used from now on by the window and every feature.
    void replaceSettings(const platform::QuillgateSettings& settings) override { settings_ = settings; }

    // A new tab with about:blank, its address box empty and waiting for an address.
    void openBlankTab();
    void closeCurrentTab();
    void togglePostingView();

    // Selects the tab offset places after the selected one, round the ends.
    void selectTabBy(int offset);
    void focusAddressBox();
    void relayout();

signals:
    // Start-up has run to its end, network reads included (banner list and, on Saturdays, update check).
    void startUpFinished();
    // A banner tick has run to its end (its picture fetched or given up).
    void bannerShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Side { Left, Right };

    // Construction of the design-time controls.
    void buildTopBar(QWidget* client);
    void buildStandardToolbar(QWidget* client);
    // The toolbar's pictures come once the first page has a title, at the latest half a second after the
    // first tab is made.
    void showToolbarPicturesSoon();
    void showToolbarPictures();
    static constexpr int kToolbarPicturesLatestMs = 500;
    void buildStatusBar(QWidget* client);
    void buildTabArea(QWidget* client);
    void connectMenu();
    void installBrowserKeys();
    void placeFootBar();

    // Start-up and shutdown.
    void onMainWindowCreated();
    void onMainWindowDestroying();
    // Quitting with several tabs open asks once ("关闭 n 个网页？", with "不再询问"); false keeps the window.
    bool confirmClosingTabs();
    void startMakersSiteReads();
    void fetchBannerList(std::function<void()> done);

    // Layout.
    void layoutSingle();
    void layoutSplit();
    // Where the tab browsers go inside the template's rectangle.
    QRect pageRect(const QRect& templateRect) const;
    void onSplitterMoved(int left);

    // Browser events.
    void watchTabBrowser(BrowserView* browser);
    void onNewWindowTab(BrowserView* source, QWebEngineNewWindowRequest& request);
    void onNewWindowRight(QWebEngineNewWindowRequest& request);
    bool blocksPopUp(const QWebEngineNewWindowRequest& request) const;
    void refusePopUpAtTabLimit(BrowserView* source);
    void onDownloadBeginTab();
    void onDownloadBeginRight();
    void onTitleChange(BrowserView* browser, const QString& title);
    // The tab captions and the address box are drawn a moment after a title comes, once for a quick run of
    // titles.
    void holdTitlePaint();
    static constexpr int kTitlePaintDelayMs = 40;
    // Window title, address box and the current title/address pair from the selected tab.
    void showSelectedPage(const QString& title);
    void showAddress(const QString& url);
    void onStatusTextChange(BrowserView* browser, const QString& text);
    void onTabChanged(int index);
    void hookCurrentDocument();
    void setTarget(Side side, BrowserView* browser);
    void onBannerTimer();
    void onBannerClick();

    // Address bar and lists.
    void onAddressEnter();
    void searchWeb();
    QString searchAddressFor(const QString& words) const;
    // What the user typed or searched: into the selected tab when that is blank, else a new tab.
    void openTyped(const QString& address);
    void onHistoryDropDown();
    void onHistoryDoubleClick();
    void openInRightPane();
    void closeFavoritesPane() override;
    void setFavoritesPaneVisible(bool visible);

    platform::Dialogs& dialogs_;
    ShellOptions options_;
    platform::QuillgateSettings settings_;
    QWebEngineProfile* profile_ = nullptr;
    IdentityProfiles* identities_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;

    MainMenu menu_;
    ToolbarActions toolbar_;
    QList<ShellParticipant*> participants_;
    QWidget* client_ = nullptr;
    QFrame* standardToolbar_ = nullptr;
    DropDownToolButton* undoButton_ = nullptr;
    QComboBox* address_ = nullptr;
    QComboBox* searchEngine_ = nullptr;
    QPushButton* rightPaneButton_ = nullptr;
    TabManager* tabs_ = nullptr;
    SplitterBar* splitter_ = nullptr;
    BrowserView* rightBrowser_ = nullptr;
    QFrame* favoritesFrame_ = nullptr;
    QFrame* statusFrame_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* targetIndicator_ = nullptr;
    QToolBar* accountToolbar_ = nullptr;
    BannerBox* banner_ = nullptr;
    QTimer* bannerTimer_ = nullptr;
    QPointer<QWebEnginePage> counterPage_;
    QListWidget* history_ = nullptr;
    DocumentHook* documentHook_ = nullptr;
    HotKeyDispatcher* hotKeys_ = nullptr;
    QPointer<QWidget> footBar_;
    std::unique_ptr<ProfileHiddenPages> hiddenPages_;
    std::unique_ptr<BrowserView> firstBrowser_;

    // Shell state.
    QPointer<BrowserView> targetBrowser_;
    QString homePage_;
    QString currentPageTitle_;
    QString currentPageUrl_;
    BannerRotation banners_;
    PopupTally popups_;
    // Pop-ups refused by the tab limit, per page since its last load began.
    PopupTally refusedPopUps_;
    QString adLink_;
    bool bannerFetching_ = false;
    bool makersSiteReadsStarted_ = false;
    bool started_ = false;
    bool firstPageOpened_ = false;
    bool toolbarPicturesShown_ = false;
    bool ended_ = false;
};

}  // namespace qg::shell
