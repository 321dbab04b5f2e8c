// What the shell does when its browsers report: pop-ups, downloads, titles, status texts, clicks in pages,
// tab changes, and the banner rotation.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>

#include "platform/http_get.h"
#include "shell/banner_box.h"
#include "shell/browser_view.h"
#include "shell/document_hook.h"
#include "shell/main_window.h"
#include "shell/tab_caption.h"
#include "shell/tab_manager.h"

namespace qg::shell {

namespace {

// The design's title stands while a page has no title of its own.
QString windowTitleFor(const QString& pageTitle) {
    return pageTitle.isEmpty() ? QStringLiteral("- Quillgate") : pageTitle;
}

}  // namespace

void MainWindow::watchTabBrowser(BrowserView* browser) {
    // Every tab browser shares these handlers; titles and downloads apply to the tab recorded at the last
    // download start, whichever browser reports them.
    connect(browser, &BrowserView::newWindowRequested, this,
            [this, browser](QWebEngineNewWindowRequest& request) { onNewWindowTab(browser, request); });
    connect(browser, &BrowserView::downloadBegin, this, &MainWindow::onDownloadBeginTab);
    connect(browser, &BrowserView::titleChange, this, &MainWindow::onTitleChange);
    connect(browser, &BrowserView::statusTextChange, this,
            [this, browser](const QString& text) { onStatusTextChange(browser, text); });
    connect(browser, &BrowserView::downloadBegin, this,
            [this, browser] { popups_.pageLoadStarted(browser); });
    connect(browser, &BrowserView::downloadComplete, this, &MainWindow::hookCurrentDocument);
    connect(browser, &BrowserView::pagePressed, this,
            [this] { setTarget(Side::Left, tabs_->selectedBrowser()); });
    documentHook_->watch(&browser->browserPage());
}

void MainWindow::onNewWindowTab(BrowserView* source, QWebEngineNewWindowRequest& request) {
    if (blocksPopUp(request)) {
        showStatusText(PopupTally::statusText(popups_.block(source)));
        return;  // unanswered: no window opens
    }
    // A new tab takes the pop-up; at the tab limit the selected tab's page does.
    tabs_->openInNewTab(QString());
    if (BrowserView* selected = tabs_->selectedBrowser()) {
        request.openIn(selected->page());
    }
}

void MainWindow::onNewWindowRight(QWebEngineNewWindowRequest& request) {
    // The right-hand browser keeps its pop-ups: they replace its own page. Without an address the request
    // is left unanswered, and no window opens.
    if (blocksPopUp(request)) {
        showStatusText(PopupTally::statusText(popups_.block(rightBrowser_)));
        return;
    }
    if (!request.requestedUrl().isEmpty()) {
        request.openIn(rightBrowser_->page());
    }
}

void MainWindow::onDownloadBeginTab() {
    titleTabIndex_ = tabs_->currentIndex();
    setTarget(Side::Left, tabs_->browserAt(titleTabIndex_));
}

void MainWindow::onDownloadBeginRight() {
    setTarget(Side::Right, rightBrowser_);
}

void MainWindow::setTarget(Side side, BrowserView* browser) {
    targetIndicator_->setText(side == Side::Left ? QStringLiteral("控制左窗口")
                                                 : QStringLiteral("控制右窗口"));
    targetBrowser_ = browser;
}

void MainWindow::onTitleChange(const QString& title) {
    tabs_->setTabCaption(titleTabIndex_, captionForTitle(title), title);
    setWindowTitle(windowTitleFor(title));
    BrowserView* browser = tabs_->browserAt(titleTabIndex_);
    const QString url = browser != nullptr ? browser->locationUrl() : QString();
    address_->setEditText(url);
    currentPageTitle_ = title;
    currentPageUrl_ = url;
}

bool MainWindow::blocksPopUp(const QWebEngineNewWindowRequest& request) const {
    // Only what a page opens of itself; a pop-up from the user's click opens as ever.
    return menu_.blockPopups != nullptr && menu_.blockPopups->isChecked() && !request.isUserInitiated();
}

void MainWindow::onStatusTextChange(BrowserView* browser, const QString& text) {
    // At rest the status line keeps saying what the page tried to open.
    const int blocked = popups_.count(browser);
    showStatusText(blocked > 0 && text == QStringLiteral("完成") ? PopupTally::statusText(blocked) : text);
}

void MainWindow::onTabChanged(int index) {
    if (BrowserView* browser = tabs_->browserAt(index)) {
        address_->setEditText(browser->locationUrl());
        setWindowTitle(windowTitleFor(browser->locationName()));
    }
    hookCurrentDocument();
    setTarget(Side::Left, tabs_->selectedBrowser());
}

void MainWindow::hookCurrentDocument() {
    documentHook_->hook(selectedTabPage());
}

void MainWindow::onBannerTimer() {
    if (bannerFetching_) {
        return;  // the previous picture is still on its way
    }
    const std::optional<Banner> banner = banners_.next();
    if (!banner) {
        banner_->showPicture({});
        adLink_.clear();
        emit bannerShown();
        return;
    }
    bannerFetching_ = true;
    platform::fetchWhole(*network_, QUrl::fromUserInput(banner->image), options_.networkTimeoutMs, this,
                         [this, link = banner->link](const platform::FetchResult& result) {
                             bannerFetching_ = false;
                             banner_->showPicture(result.body);
                             adLink_ = link;
                             emit bannerShown();
                         });
}

void MainWindow::onBannerClick() {
    openInNewTab(adLink_);
}

}  // namespace qg::shell
