#include "shell/tab_manager.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

#include "shell/browser_view.h"
#include "shell/tab_caption.h"
#include "shell/window_layout.h"

namespace qg::shell {

TabManager::TabManager(QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* stripParent,
                       QWidget* dialogParent)
    : QObject(stripParent),
      profile_(profile),
      dialogs_(dialogs),
      dialogParent_(dialogParent),
      strip_(new QWidget(stripParent)),
      tabBar_(new QTabBar(strip_)),
      template_(new QWidget(strip_)),
      tabMenu_(new QMenu(QStringLiteral("标签菜单"), strip_)) {
    strip_->setObjectName(QStringLiteral("标签选择夹"));
    strip_->setGeometry(0, kTabStripTop, 1024, 650);

    tabBar_->setObjectName(QStringLiteral("标签选择夹.tabs"));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setElideMode(Qt::ElideNone);
    tabBar_->setGeometry(0, 0, 1024, kTabRowHeight);
    tabBar_->addTab(kDesignTabCaption);
    tabBar_->setTabsClosable(true);
    tabBar_->installEventFilter(this);
    connect(tabBar_, &QTabBar::currentChanged, this, &TabManager::onCurrentChanged);
    connect(tabBar_, &QTabBar::tabCloseRequested, this, &TabManager::closeTab);

    template_->setObjectName(QStringLiteral("源浏览框"));
    template_->setGeometry(0, kTabRowHeight, 1024, 630);
    template_->hide();

    tabMenu_->setObjectName(QStringLiteral("标签菜单"));
    QAction* close = tabMenu_->addAction(QStringLiteral("关闭标签"));
    close->setObjectName(QStringLiteral("关闭标签"));
    connect(close, &QAction::triggered, this, &TabManager::closeCurrentTab);
}

int TabManager::currentIndex() const {
    return tabBar_->currentIndex();
}

BrowserView* TabManager::browserAt(int index) const {
    return index >= 0 && index < browsers_.size() ? browsers_.at(index) : nullptr;
}

int TabManager::indexOf(const BrowserView* browser) const {
    for (int i = 0; i < browsers_.size(); ++i) {
        if (browsers_.at(i) == browser) {
            return i;
        }
    }
    return -1;
}

namespace {

// QTabBar reads "&" as the mark of a key; doubled, it shows as itself.
QString asTabText(const QString& caption) {
    QString text = caption;
    return text.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

BrowserView* TabManager::createBrowser() {
    auto* browser = new BrowserView(profile_, strip_);
    browser->hide();
    browser->setGeometry(template_->geometry());
    // Below the tab row's neighbours (favorites pane, splitter), which lie over the page area.
    browser->lower();
    emit browserCreated(browser);
    return browser;
}

void TabManager::retire(BrowserView* browser) {
    // Whatever the page still reports on its way out (a late title, a timed pop-up) reaches no one. The
    // browser may be inside one of its own events (a pop-up request): it goes once that has returned.
    browser->disconnect();
    browser->hide();
    browser->deleteLater();
}

void TabManager::createFirstBrowser(const QString& address) {
    BrowserView* browser = createBrowser();
    browsers_ = {browser};
    {
        const QSignalBlocker blocker(tabBar_);
        tabBar_->setCurrentIndex(0);
    }
    browser->navigate(address);
    browser->show();
}

BrowserView* TabManager::openInNewTab(const QString& address) {
    const int n = count();
    if (n > kMaxTabs - 1) {
        tellTabLimit();
        return nullptr;
    }
    BrowserView* browser = createBrowser();
    if (n == 1 && tabCaption(0) == kBlankTabCaption) {
        BrowserView* old = browsers_.at(0);
        browsers_[0] = browser;
        retire(old);
        emit browserReplaced(old, browser);
        tabBar_->setCurrentIndex(0);
        browser->show();
        browser->navigate(address);
        browser->setGeometry(browserRectIn(strip_->size()));
    } else {
        browsers_.append(browser);
        for (BrowserView* entry : std::as_const(browsers_)) {
            entry->hide();
        }
        tabBar_->addTab(asTabText(address));
        tabBar_->setCurrentIndex(tabBar_->count() - 1);
        browser->show();
        browser->navigate(address);
        browser->setGeometry(browserRectIn(strip_->size()));
    }
    emit relayoutRequested();
    return browser;
}

void TabManager::tellTabLimit() {
    // Addresses handed over by other starts or opened by pages arrive while the message waits for its OK:
    // one message stands for them all.
    if (tellingLimit_) {
        ++refusedWhileTelling_;
        return;
    }
    tellingLimit_ = true;
    refusedWhileTelling_ = 0;
    const QPointer<TabManager> self(this);
    platform::showMessage(dialogs_, dialogParent_, QStringLiteral("程序限制最多打开15个窗口"),
                          QStringLiteral("错误"));
    if (!self) {
        return;
    }
    tellingLimit_ = false;
    if (refusedWhileTelling_ > 0) {
        emit refusedWhileTold(refusedWhileTelling_);
    }
}

void TabManager::closeCurrentTab() {
    const int i = currentIndex();
    BrowserView* closing = browserAt(i);
    if (closing == nullptr) {
        return;
    }
    lastClosedUrl_ = closing->addressInUse();
    emit tabClosed(lastClosedUrl_);
    if (count() == 1) {
        closing->navigate(QStringLiteral("about:blank"));
    } else {
        // The list loses the entry before the selection moves, so that the selection change sees tabs and
        // browsers in step and never targets the closing browser.
        browsers_.removeAt(i);
        {
            const QSignalBlocker blocker(tabBar_);
            tabBar_->removeTab(i);
            tabBar_->setCurrentIndex(i > 0 ? i - 1 : 0);
        }
        retire(closing);
        onCurrentChanged();
    }
    emit relayoutRequested();
}

void TabManager::closeTab(int index) {
    BrowserView* closing = browserAt(index);
    if (closing == nullptr) {
        return;
    }
    if (index == currentIndex() || count() == 1) {
        closeCurrentTab();
        return;
    }
    lastClosedUrl_ = closing->addressInUse();
    emit tabClosed(lastClosedUrl_);
    browsers_.removeAt(index);
    {
        const QSignalBlocker blocker(tabBar_);
        tabBar_->removeTab(index);
    }
    retire(closing);
    // The same page stays selected; its index may have moved down by one.
    onCurrentChanged();
    emit relayoutRequested();
}

void TabManager::onCurrentChanged() {
    int a = currentIndex();
    if (a < 0) {
        a = 0;
    }
    for (BrowserView* entry : std::as_const(browsers_)) {
        entry->hide();
    }
    if (a < count()) {
        browsers_.at(a)->show();
    } else if (a > 0 && a - 1 < count()) {
        const QSignalBlocker blocker(tabBar_);
        tabBar_->setCurrentIndex(a - 1);
        browsers_.at(a - 1)->show();
    }
    emit currentTabChanged(currentIndex());
}

void TabManager::setTabCaption(int index, const QString& caption, const QString& hint) {
    if (index >= 0 && index < tabBar_->count()) {
        tabBar_->setTabText(index, asTabText(caption));
        tabBar_->setTabToolTip(index, hint);
    }
}

QString TabManager::tabCaption(int index) const {
    return tabBar_->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void TabManager::placeBrowsers(const QRect& templateRect, const QRect& pageRect) {
    template_->setGeometry(templateRect);
    for (BrowserView* entry : std::as_const(browsers_)) {
        // A browser shown full screen lies outside the strip and keeps its own place.
        if (entry->parentWidget() == strip_) {
            entry->setGeometry(pageRect);
        }
    }
}

bool TabManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            closeCurrentTab();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            const int under = tabBar_->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (under >= 0) {
                closeTab(under);
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            tabMenu_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qg::shell
