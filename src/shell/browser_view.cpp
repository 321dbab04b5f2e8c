/*
 * Each view makes its own QuillgateWebPage in the given profile, installs the page scripts on it
 * and wraps it in a BrowserPage. It also sets up a web channel whose PageBridge passes library
 * reports to BrowserPage::deliverScriptEvent. Page signals are passed on as the view's own
 * signals. loadingUrl_ holds the address of a load that has started, and requested_ holds the last
 * address asked for; together they back addressInUse and isBlank. An event filter on each child
 * widget watches for left presses and Escape.
 */
#include "shell/browser_view.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include "shell/browser_page.h"
#include "shell/page_script_library.h"
#include "shell/profile_cookies.h"

namespace qg::shell {

// Passes the page's call on as a signal, so the bridge knows nothing of its receivers.
void PageBridge::report(const QString& module, const QString& event, const QVariantList& arguments) {
    emit reported(module, event, arguments);
}

BrowserView::BrowserView(QWebEngineProfile* profile, QWidget* parent) : QWebEngineView(parent) {
    auto* page = new QuillgateWebPage(profile, this);
    // The scripts go on the page before it is set on the view and wrapped, so the first document
    // it loads already has them.
    installPageScripts(page);
    setPage(page);
    browserPage_ = new BrowserPage(page, ProfileCookies::of(profile), this);

    // The page script library reaches the program through this channel, in its own script world only.
    auto* channel = new QWebChannel(page);
    auto* bridge = new PageBridge(channel);
    channel->registerObject(QStringLiteral("qgBridge"), bridge);
    // Only the application world, where the library runs, can reach qgBridge.
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    connect(bridge, &PageBridge::reported, browserPage_, &BrowserPage::deliverScriptEvent);

    connect(page, &QWebEnginePage::loadStarted, this, &BrowserView::downloadBegin);
    connect(page, &QWebEnginePage::loadFinished, this, &BrowserView::downloadComplete);
    connect(page, &QWebEnginePage::titleChanged, this, &BrowserView::titleChange);
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        emit statusTextChange(url.isEmpty() ? QStringLiteral("完成") : url);
    });
    // A second loadFinished connection resets the status text after each load, as an empty link
    // hover does.
    connect(page, &QWebEnginePage::loadFinished, this,
            [this] { emit statusTextChange(QStringLiteral("完成")); });
    connect(page, &QWebEnginePage::newWindowRequested, this, &BrowserView::newWindowRequested);
    connect(page, &QuillgateWebPage::popUpBlocked, this, &BrowserView::popUpBlocked);
    // url() keeps the previous address (or none) until the new page answers.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // When a load of X starts, loadingUrl_ and requested_ both become X. Any other status
        // empties loadingUrl_, so addressInUse falls back to url() and requested_ keeps X.
        loadingUrl_ = info.status() == QWebEngineLoadingInfo::LoadStartedStatus ? info.url() : QUrl();
        if (!loadingUrl_.isEmpty()) {
            requested_ = loadingUrl_.toString();
        }
    });

    for (QObject* child : children()) {
        watchChild(child);
    }
}

QString BrowserView::locationUrl() const {
    return url().toString();
}

QString BrowserView::addressInUse() const {
    return loadingUrl_.isEmpty() ? locationUrl() : loadingUrl_.toString();
}

QUrl BrowserView::urlInUse() const {
    return loadingUrl_.isEmpty() ? url() : loadingUrl_;
}

// A view that has loaded nothing gives an empty name instead of whatever title() reports.
QString BrowserView::locationName() const {
    return url().isEmpty() ? QString() : title();
}

// A view is not blank after navigate("x") even before the load starts, because requested_ is
// already "x".
bool BrowserView::isBlank() const {
    const auto blank = [](const QString& address) {
        return address.isEmpty() || address == QStringLiteral("about:blank");
    };
    return blank(addressInUse()) && blank(requested_);
}

void BrowserView::navigate(const QString& address) {
    if (address.isEmpty()) {
        return;
    }
    requested_ = address;
    // fromUserInput completes the address; "x.org", for example, gets a scheme added.
    load(QUrl::fromUserInput(address));
}

Page& BrowserView::browserPage() const {
    return *browserPage_;
}

// The engine may add its drawing widget after construction, so each child added later is watched
// too; the constructor loop covers children already present.
bool BrowserView::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        watchChild(static_cast<QChildEvent*>(event)->child());
    }
    return QWebEngineView::event(event);
}

void BrowserView::watchChild(QObject* child) {
    // The page is drawn by a child widget of the view, created by the engine; mouse presses arrive there.
    if (child != nullptr && child->isWidgetType()) {
        // Removing the filter first keeps it installed once on a child seen both by the
        // constructor loop and by ChildAdded.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

// Presses and Escape are only observed. The base filter still decides, so the page gets every
// event.
bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit pagePressed();
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        stop();  // as every browser does; the page still gets the key
    }
    return QWebEngineView::eventFilter(watched, event);
}

}  // namespace qg::shell
