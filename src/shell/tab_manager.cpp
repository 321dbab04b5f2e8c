/*
 * Keeps a QTabBar and a list of browser views in step: one browser per tab at the same index, with
 * only the selected tab's browser shown inside the strip widget. Opening a tab either appends a
 * browser and a tab, or swaps a fresh browser in behind a lone blank tab. Closing removes both, or
 * blanks the last tab. Each tab stores its plain caption and hint as tab data, and showCaption
 * rebuilds the shown text, tooltip, icon and colour from that data and the page's identity. Index
 * changes made here block the bar's signals and then call onCurrentChanged or emit
 * currentTabChanged themselves.
 */
#include "shell/tab_manager.h"

#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWebEnginePage>
#include <QWidget>

#include "shell/browser_view.h"
#include "shell/identity_profiles.h"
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
    // tabStripRect gives this same rectangle for a 1024 by 707 client.
    strip_->setGeometry(0, kTabStripTop, 1024, 650);

    tabBar_->setObjectName(QStringLiteral("标签选择夹.tabs"));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setElideMode(Qt::ElideNone);
    tabBar_->setGeometry(0, 0, 1024, kTabRowHeight);
    // The design-time tab is added before currentChanged is connected, so it becoming current does
    // not run onCurrentChanged while the browser list is still empty.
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
    // The menu's one action closes the selected tab, not the tab that was right-clicked.
    connect(close, &QAction::triggered, this, &TabManager::closeCurrentTab);
}

int TabManager::currentIndex() const {
    return tabBar_->currentIndex();
}

BrowserView* TabManager::browserAt(int index) const {
    // Out-of-range indexes, including the -1 an empty bar reports, give nullptr instead of
    // reaching QList::at.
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
    // Example: "R&D" becomes "R&&D", which QTabBar draws as "R&D"; tabCaption undoes the doubling.
    return text.replace(u'&', QStringLiteral("&&"));
}

// A round spot in the identity's colour, the tab's icon.
QIcon identitySpot(const QColor& colour) {
    QPixmap spot(12, 12);
    spot.fill(Qt::transparent);
    QPainter painter(&spot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A 10-pixel disc inset by one pixel in a transparent 12-pixel square, so antialiasing at the
    // edge is not clipped.
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(spot);
}

// A tab keeps its caption and hint as set, so that its identity's mark can be put before them afresh.
QVariant tabTexts(const QString& caption, const QString& hint) {
    // Entry 0 is the caption and entry 1 the hint; showCaption reads them with value(), which
    // gives an empty string for a missing entry.
    return QStringList{caption, hint};
}

}  // namespace

void TabManager::setIdentities(IdentityProfiles* identities) {
    // identities_ is a QPointer, so once the registry is destroyed it reads as null and captions
    // show no marks.
    identities_ = identities;
    if (identities != nullptr) {
        connect(identities, &IdentityProfiles::identityChanged, this, &TabManager::showCaptions);
    }
}

QString TabManager::identityMarkOf(const BrowserView* browser) const {
    if (identities_ == nullptr || browser == nullptr) {
        return {};
    }
    const std::optional<IdentityKey> key = identities_->identityOf(&browser->browserPage());
    return key ? identityMark(*key) : QString();
}

void TabManager::showCaption(int index) {
    if (index < 0 || index >= tabBar_->count()) {
        return;
    }
    // A tab never given data, such as the design-time tab, is seeded once from its current text
    // and tooltip; no mark has been added to them yet, so they become the plain caption.
    if (!tabBar_->tabData(index).isValid()) {
        tabBar_->setTabData(index, tabTexts(tabCaption(index), tabBar_->tabToolTip(index)));
    }
    const QStringList texts = tabBar_->tabData(index).toStringList();
    const QString caption = texts.value(0);
    const QString hint = texts.value(1);
    const BrowserView* browser = browserAt(index);
    // With no registry, or no browser at this index, the tab is shown as an ordinary one.
    const std::optional<IdentityKey> key = identities_ != nullptr && browser != nullptr
                                               ? identities_->identityOf(&browser->browserPage())
                                               : std::nullopt;
    if (!key) {
        tabBar_->setTabText(index, asTabText(caption));
        tabBar_->setTabToolTip(index, hint);
        // Icon and colour are only reset when an icon is present, that is, when the tab last
        // showed an identity.
        if (!tabBar_->tabIcon(index).isNull()) {
            tabBar_->setTabIcon(index, QIcon());
            tabBar_->setTabTextColor(index, QColor());
        }
        return;
    }
    const QString mark = identityMark(*key);
    tabBar_->setTabText(index, asTabText(mark + caption));
    // An empty hint stays empty instead of becoming the bare mark, so the tab gets no tooltip.
    tabBar_->setTabToolTip(index, hint.isEmpty() ? QString() : mark + hint);
    tabBar_->setTabIcon(index, identitySpot(identityColour(*key)));
    tabBar_->setTabTextColor(index, identityColour(*key));
}

void TabManager::showCaptions() {
    for (int i = 0; i < tabBar_->count(); ++i) {
        showCaption(i);
    }
}

BrowserView* TabManager::createBrowser(QWebEngineProfile* profile) {
    auto* browser = new BrowserView(profile != nullptr ? profile : profile_, strip_);
    placeNewBrowser(browser);
    return browser;
}

void TabManager::placeNewBrowser(BrowserView* browser) {
    // Browsers from createBrowser already have the strip as parent; an adopted browser made before
    // the window is moved in here.
    if (browser->parentWidget() != strip_) {
        browser->setParent(strip_);
    }
    browser->hide();
    browser->setGeometry(template_->geometry());
    // Below the tab row's neighbours (favorites pane, splitter), which lie over the page area.
    browser->lower();
    emit browserCreated(browser);
}

void TabManager::retire(BrowserView* browser) {
    // Whatever the page still reports on its way out (a late title, a timed pop-up) reaches no one. The
    // browser may be inside one of its own events (a pop-up request): it goes once that has returned.
    browser->disconnect();
    browser->hide();
    browser->deleteLater();
}

void TabManager::createFirstBrowser(const QString& address) {
    BrowserView* browser = createBrowser(nullptr);
    selectFirstBrowser(browser);
    browser->navigate(address);
    browser->show();
}

void TabManager::adoptFirstBrowser(BrowserView* browser) {
    placeNewBrowser(browser);
    selectFirstBrowser(browser);
    browser->show();
}

void TabManager::selectFirstBrowser(BrowserView* browser) {
    browsers_ = {browser};
    // Blocked so that selecting tab 0 does not run onCurrentChanged; the caller shows the browser
    // itself.
    const QSignalBlocker blocker(tabBar_);
    tabBar_->setCurrentIndex(0);
}

BrowserView* TabManager::openInNewTab(const QString& address, QWebEngineProfile* profile) {
    const int n = count();
    // With 15 tabs open, n = 15 > 14 and the tab is refused; with 14 open, the 15th tab is opened.
    if (n > kMaxTabs - 1) {
        tellTabLimit();
        return nullptr;
    }
    BrowserView* browser = createBrowser(profile);
    // The test compares the shown text, and an identity's tab shows its mark first, so a blank
    // identity tab with a mark does not match.
    if (n == 1 && tabCaption(0) == kBlankTabCaption) {
        BrowserView* old = browsers_.at(0);
        // The list is updated before the old browser is retired and before browserReplaced, so
        // receivers already find the new browser at index 0.
        browsers_[0] = browser;
        retire(old);
        emit browserReplaced(old, browser);
        // With a single tab, index 0 is already current, so no currentChanged is emitted. The tab
        // keeps its stored caption, and showCaption only redoes the mark for the new browser's
        // profile.
        tabBar_->setCurrentIndex(0);
        showCaption(0);
        browser->show();
        browser->navigate(address);
        browser->setGeometry(browserRectIn(strip_->size()));
    } else {
        // The browser is appended before addTab, so the currentChanged raised by setCurrentIndex
        // finds it at the new tab's index.
        browsers_.append(browser);
        for (BrowserView* entry : std::as_const(browsers_)) {
            entry->hide();
        }
        const int added = tabBar_->addTab(asTabText(address));
        tabBar_->setTabData(added, tabTexts(address, QString()));
        showCaption(added);
        tabBar_->setCurrentIndex(added);
        browser->show();
        browser->navigate(address);
        browser->setGeometry(browserRectIn(strip_->size()));
    }
    emit relayoutRequested();
    return browser;
}

BrowserView* TabManager::openInNewTab(const QString& address,
                                      const std::function<QWebEngineProfile*()>& profileFor) {
    // Checked before profileFor runs; the inner overload then repeats the check with the same
    // count.
    if (count() > kMaxTabs - 1) {
        tellTabLimit();
        return nullptr;
    }
    return openInNewTab(address, profileFor ? profileFor() : nullptr);
}

void TabManager::tellTabLimit() {
    // Addresses handed over by other starts or opened by pages arrive while the message waits for its OK:
    // one message stands for them all.
    if (tellingLimit_) {
        // The refusal is counted instead of shown: three refusals while the box is open end in
        // refusedWhileTold(3).
        ++refusedWhileTelling_;
        return;
    }
    tellingLimit_ = true;
    refusedWhileTelling_ = 0;
    // The manager can be destroyed while the message is open; the guard then stops any further use
    // of its members.
    const QPointer<TabManager> self(this);
    platform::showMessage(dialogs_, dialogParent_, QStringLiteral("程序限制最多打开15个窗口"),
                          QStringLiteral("错误"));
    if (!self) {
        return;
    }
    // The flag is cleared before emitting, so a receiver that opens tabs again can get a new
    // message.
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
    // The address is recorded before the branches, so a blanked last tab also counts as closed.
    lastClosedUrl_ = closing->addressInUse();
    emit tabClosed(lastClosedUrl_);
    // A profile other than profile_ marks an identity's tab.
    if (count() == 1 && closing->page()->profile() != profile_) {
        // The last tab of an identity: an ordinary blank tab takes its place, and the identity ends.
        BrowserView* blank = createBrowser(nullptr);
        browsers_[0] = blank;
        retire(closing);
        emit browserReplaced(closing, blank);
        // The blank caption is stored so that the next openInNewTab reuses this tab.
        tabBar_->setTabData(0, tabTexts(kBlankTabCaption, QString()));
        showCaption(0);
        blank->show();
        blank->navigate(QStringLiteral("about:blank"));
        blank->setGeometry(browserRectIn(strip_->size()));
        // The bar's selection did not change, so the change is announced here.
        emit currentTabChanged(0);
    } else if (count() == 1) {
        closing->navigate(QStringLiteral("about:blank"));
    } else {
        // The list loses the entry before the selection moves, so that the selection change sees tabs and
        // browsers in step and never targets the closing browser.
        browsers_.removeAt(i);
        {
            const QSignalBlocker blocker(tabBar_);
            tabBar_->removeTab(i);
            // Example: closing tab 2 of 4 selects tab 1; closing tab 0 selects the tab that moved
            // into index 0.
            tabBar_->setCurrentIndex(i > 0 ? i - 1 : 0);
        }
        retire(closing);
        // Signals were blocked above, so the selection is applied once, here.
        onCurrentChanged();
    }
    emit relayoutRequested();
}

void TabManager::closeTab(int index) {
    BrowserView* closing = browserAt(index);
    if (closing == nullptr) {
        return;
    }
    // A lone tab also goes through closeCurrentTab, so it is blanked instead of removed.
    if (index == currentIndex() || count() == 1) {
        closeCurrentTab();
        return;
    }
    lastClosedUrl_ = closing->addressInUse();
    emit tabClosed(lastClosedUrl_);
    browsers_.removeAt(index);
    {
        const QSignalBlocker blocker(tabBar_);
        // Removing a tab before the current one shifts the bar's current index; blocking keeps
        // that from running onCurrentChanged a second time.
        tabBar_->removeTab(index);
    }
    retire(closing);
    // The same page stays selected; its index may have moved down by one.
    onCurrentChanged();
    emit relayoutRequested();
}

void TabManager::onCurrentChanged() {
    int a = currentIndex();
    // -1 occurs only when the bar is empty; it is treated as 0.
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
    // currentIndex() is read again, so receivers get the index after any adjustment.
    emit currentTabChanged(currentIndex());
}

void TabManager::setTabCaption(int index, const QString& caption, const QString& hint) {
    if (index >= 0 && index < tabBar_->count()) {
        tabBar_->setTabData(index, tabTexts(caption, hint));
        showCaption(index);
    }
}

QString TabManager::tabCaption(int index) const {
    // Example: a tab shown as "R&&D" reads "R&D". For an identity's tab the result includes the
    // mark.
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
            // A double click anywhere on the bar closes the selected tab, whichever tab was
            // clicked, and the bar never sees the event.
            closeCurrentTab();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            const int under = tabBar_->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (under >= 0) {
                closeTab(under);
            }
            // A middle release over empty bar space closes nothing but is still consumed.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            tabMenu_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    // All other events, including the left clicks that select tabs, pass on to the bar.
    return QObject::eventFilter(watched, event);
}

}  // namespace qg::shell
