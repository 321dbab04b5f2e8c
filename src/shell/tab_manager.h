#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/dialogs.h"

class QMenu;
class QRect;
class QTabBar;
class QWebEngineProfile;
class QWidget;

namespace qg::shell {

class BrowserView;
class IdentityProfiles;

// The tab strip "标签选择夹" and the browser list: one browser per tab, in tab order, at most 15. Opens
// addresses in new tabs (reusing a lone blank tab), closes tabs while keeping at least one, and keeps
// exactly the selected tab's browser visible.
class TabManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 15;

    // The tab strip is made as a child of stripParent with the one tab that exists at design time.
    TabManager(QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* stripParent,
               QWidget* dialogParent);

    QWidget* tabStrip() const { return strip_; }
    QTabBar* tabBar() const { return tabBar_; }
    // The hidden template "源浏览框": the reference rectangle of every tab browser.
    QWidget* templateBrowser() const { return template_; }
    QMenu* tabMenu() const { return tabMenu_; }

    const QList<BrowserView*>& browsers() const { return browsers_; }
    int count() const { return static_cast<int>(browsers_.size()); }
    int currentIndex() const;
    BrowserView* browserAt(int index) const;
    BrowserView* selectedBrowser() const { return browserAt(currentIndex()); }
    // The tab of browser, or -1 when it has none (gone or replaced).
    int indexOf(const BrowserView* browser) const;
    QString lastClosedUrl() const { return lastClosedUrl_; }

    // Start-up: the first browser belongs to the design-time tab, which stays selected, and loads address.
    void createFirstBrowser(const QString& address);
    // The same with a browser made before the window, its page already requested; the strip takes it over.
    void adoptFirstBrowser(BrowserView* browser);

    // Opens address in a new tab, or in a fresh browser that replaces a lone blank tab's browser. Beyond 15
    // tabs it shows "程序限制最多打开15个窗口" and changes nothing. Returns the browser that got the
    // address, or nullptr when refused. profile: the web profile of the new browser (an identity's); null
    // for the ordinary one.
    BrowserView* openInNewTab(const QString& address, QWebEngineProfile* profile = nullptr);
    // The same, with the profile asked of profileFor only once the tab has room: bringing up an identity
    // can log it in again, which a refused tab must not do to the identity's open tabs.
    BrowserView* openInNewTab(const QString& address, const std::function<QWebEngineProfile*()>& profileFor);

    // Closes the selected tab; the only tab stays and shows about:blank. Its address becomes the last
    // closed address either way.
    void closeCurrentTab();
    // Closes tab index (its close button, a middle click): the selected tab as closeCurrentTab does;
    // another tab goes without changing which page is looked at.
    void closeTab(int index);

    // Says "程序限制最多打开15个窗口". One message at a time: a refusal while it is shown is counted and
    // reported by refusedWhileTold once it has closed.
    void tellTabLimit();

    // Sets the caption and hint of tab index, when it exists. The caption is shown as text: an "&" stays
    // an "&" and marks no key. The tab of an identity shows the user's name before both, in its colour.
    void setTabCaption(int index, const QString& caption, const QString& hint);
    // The caption of tab index as the user reads it.
    QString tabCaption(int index) const;

    // Where the identities of the tabs are told; the marks of every tab are brought up to date when one
    // changes.
    void setIdentities(IdentityProfiles* identities);
    // The mark of whose browser's page is ("[user] "), empty for an ordinary tab.
    QString identityMarkOf(const BrowserView* browser) const;

    // Places the template in templateRect and every browser in pageRect (the template's rectangle less
    // what lies beside the pages, the favorites pane).
    void placeBrowsers(const QRect& templateRect, const QRect& pageRect);

signals:
    // A new browser exists (not yet navigated); the shell connects its events here.
    void browserCreated(qg::shell::BrowserView* browser);
    // The reuse case: replacement took the place of old, which reports nothing more and goes away later.
    void browserReplaced(qg::shell::BrowserView* old, qg::shell::BrowserView* replacement);
    // The selection changed; the selected tab's browser is the one visible. index is the selected tab.
    void currentTabChanged(int index);
    // A tab was closed (or the only tab blanked); url was its address.
    void tabClosed(const QString& url);
    // count more addresses were refused by the tab limit while its message was shown.
    void refusedWhileTold(int count);
    // The window's layout has to run again (the end of opening and closing tabs).
    void relayoutRequested();

private:
    BrowserView* createBrowser(QWebEngineProfile* profile);
    // Puts browser in the strip, hidden, at the template's place, and announces it.
    void placeNewBrowser(BrowserView* browser);
    // The browser list is browser alone, in the design-time tab, selected.
    void selectFirstBrowser(BrowserView* browser);
    // The caption and hint last set for tab index, with the identity's mark and colour.
    void showCaption(int index);
    void showCaptions();
    void retire(BrowserView* browser);
    void onCurrentChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWebEngineProfile* profile_;
    QPointer<IdentityProfiles> identities_;
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    QWidget* strip_;
    QTabBar* tabBar_;
    QWidget* template_;
    QMenu* tabMenu_;
    QList<BrowserView*> browsers_;
    QString lastClosedUrl_;
    bool tellingLimit_ = false;
    int refusedWhileTelling_ = 0;
};

}  // namespace qg::shell
