// What the shell does when its browsers report: pop-ups, downloads, titles, status texts, clicks in pages,
// tab changes, and the banner rotation.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include "platform/http_get.h"
#include "shell/banner_box.h"
#include "shell/browser_view.h"
#include "shell/document_hook.h"
#include "shell/identity_profiles.h"
#include "shell/main_window.h"
#include "shell/tab_caption.h"
#include "shell/tab_manager.h"

namespace qg::shell {

namespace {

// The design's title stands while a page has no title of its own.
QString windowTitleFor(const QString& pageTitle) {
    return pageTitle.isEmpty() ? QStringLiteral("- Quillgate") : pageTitle;
}

QString tabLimitStatusText(int refused) {
    return QStringLiteral("程序限制最多打开15个窗口：此网页的 %1 个弹出窗口没有打开").arg(refused);
}

}  // namespace

bool isBlankAddress(const QString& url) {
    return url.isEmpty() || url == QStringLiteral("about:blank");
}

void MainWindow::watchTabBrowser(BrowserView* browser) {
    // Every tab browser shares these handlers; a title goes to the tab of the browser that reports it.
    connect(browser, &BrowserView::newWindowRequested, this,
            [this, browser](QWebEngineNewWindowRequest& request) { onNewWindowTab(browser, request); });
    connect(browser, &BrowserView::downloadBegin, this, &MainWindow::onDownloadBeginTab);
    connect(browser, &BrowserView::titleChange, this,
            [this, browser](const QString& title) { onTitleChange(browser, title); });
    connect(browser, &BrowserView::statusTextChange, this,
            [this, browser](const QString& text) { onStatusTextChange(browser, text); });
    connect(browser, &BrowserView::downloadBegin, this, [this, browser] {
        popups_.pageLoadStarted(browser);
        refusedPopUps_.pageLoadStarted(browser);
    });
    // A page that goes elsewhere is a new page for the pop-up tallies, also while the old one still loads.
    connect(browser, &QWebEngineView::urlChanged, this, [this, browser] {
        popups_.pageLoadStarted(browser);
        refusedPopUps_.pageLoadStarted(browser);
    });
    connect(browser, &BrowserView::popUpBlocked, this,
            [this, browser] { showStatusText(PopupTally::statusText(popups_.block(browser))); });
    connect(browser, &BrowserView::downloadComplete, this, &MainWindow::hookCurrentDocument);
    connect(browser, &BrowserView::pagePressed, this,
            [this] { setTarget(Side::Left, tabs_->selectedBrowser()); });
    documentHook_->watch(&browser->browserPage());
    identities_->adopt(browser->page());
}

void MainWindow::onNewWindowTab(BrowserView* source, QWebEngineNewWindowRequest& request) {
    if (blocksPopUp(request)) {
        showStatusText(PopupTally::statusText(popups_.block(source)));
        return;  // unanswered: no window opens
    }
    if (tabs_->count() >= TabManager::kMaxTabs) {
        refusePopUpAtTabLimit(source);
        return;  // unanswered: nothing is loaded and the open tabs stay as they are
    }
    // The pop-up stays in the identity of the page that opened it.
    BrowserView* popUp = tabs_->openInNewTab(QString(), source->page()->profile());
    if (popUp == nullptr) {
        return;
    }
    // The address stands for the pop-up until its title arrives.
    tabs_->setTabCaption(tabs_->indexOf(popUp), request.requestedUrl().toString(), QString());
    request.openIn(popUp->page());
}

void MainWindow::refusePopUpAtTabLimit(BrowserView* source) {
    // A page that opens many pop-ups at once hears of the limit once, until it loads again.
    const int refused = refusedPopUps_.block(source);
    showStatusText(tabLimitStatusText(refused));
    if (refused == 1) {
        tabs_->tellTabLimit();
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
    setTarget(Side::Left, tabs_->selectedBrowser());
}

void MainWindow::onDownloadBeginRight() {
    setTarget(Side::Right, rightBrowser_);
}

void MainWindow::setTarget(Side side, BrowserView* browser) {
    targetIndicator_->setText(side == Side::Left ? QStringLiteral("控制左窗口")
                                                 : QStringLiteral("控制右窗口"));
    targetBrowser_ = browser;
}

void MainWindow::onTitleChange(BrowserView* browser, const QString& title) {
    const int index = tabs_->indexOf(browser);
    if (index < 0) {
        return;  // a browser on its way out
    }
    holdTitlePaint();
    tabs_->setTabCaption(index, captionForTitle(title), title);
    if (browser == tabs_->selectedBrowser()) {
        showSelectedPage(title);
    }
}

void MainWindow::holdTitlePaint() {
    // A page's own title follows the engine's stand-in (its address) within milliseconds of it. Drawn at
    // once, the stand-in's caption and address hold the window up for as long as a software renderer takes to
    // put them on screen, and the page's title waits behind them; drawn a moment later, both go on screen in
    // one go. The texts themselves change at once.
    for (QWidget* shown : {static_cast<QWidget*>(tabs_->tabBar()), static_cast<QWidget*>(address_)}) {
        if (!shown->updatesEnabled()) {
            continue;
        }
        shown->setUpdatesEnabled(false);
        // Drawn there and then: a title that came before a later draw's turn would hold it back again.
        QTimer::singleShot(kTitlePaintDelayMs, shown, [shown] {
            shown->setUpdatesEnabled(true);
            shown->repaint();
        });
    }
}

void MainWindow::showSelectedPage(const QString& title) {
    BrowserView* browser = tabs_->selectedBrowser();
    if (browser == nullptr) {
        return;
    }
    const QString url = browser->locationUrl();
    setWindowTitle(tabs_->identityMarkOf(browser) + windowTitleFor(title));
    showAddress(url);
    currentPageTitle_ = title;
    currentPageUrl_ = url;
}

void MainWindow::showAddress(const QString& url) {
    QLineEdit* edit = address_->lineEdit();
    // What the user is typing stays; the box takes the page's address again once it is left alone.
    if (edit->hasFocus() && edit->isModified()) {
        return;
    }
    // A blank page leaves the box empty, ready for an address.
    const QString text = isBlankAddress(url) ? QString() : url;
    // The same address again (the page changed its title) leaves the box alone: rewriting it would drop the
    // selection the user just made, and the next key would add to the address instead of replacing it.
    if (address_->currentText() != text) {
        address_->setEditText(text);
    }
}

bool MainWindow::blocksPopUp(const QWebEngineNewWindowRequest& request) const {
    // Only what a page opens of itself; a pop-up from the user's click opens as ever.
    return menu_.blockPopups != nullptr && menu_.blockPopups->isChecked() && !request.isUserInitiated();
}

void MainWindow::onStatusTextChange(BrowserView* browser, const QString& text) {
    // At rest the status line keeps saying what the page tried to open.
    if (text == QStringLiteral("完成")) {
        if (const int refused = refusedPopUps_.count(browser); refused > 0) {
            showStatusText(tabLimitStatusText(refused));
            return;
        }
        if (const int blocked = popups_.count(browser); blocked > 0) {
            showStatusText(PopupTally::statusText(blocked));
            return;
        }
    }
    showStatusText(text);
}

void MainWindow::onTabChanged(int index) {
    if (BrowserView* browser = tabs_->browserAt(index)) {
        const QString title = browser->locationName();
        if (!title.isEmpty()) {
            tabs_->setTabCaption(index, captionForTitle(title), title);
        }
        // Another tab's address replaces what was typed for this one.
        address_->lineEdit()->setModified(false);
        showSelectedPage(title);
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
