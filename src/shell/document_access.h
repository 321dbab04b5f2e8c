#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWebEngineView;

namespace qg::shell {

class BrowserView;

// The page-event sink of the shell: the document of the selected tab is hooked so that a link dragged out
// of it opens in a new tab. Every new hook replaces the previous one, so only the document hooked last
// reports. A page with frames is not hooked, and the previous hook then stays as it was.
class DocumentHook : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hooks the document that view shows now. The answer comes from the page, asynchronously.
    void hook(BrowserView* view);

    // Reports of every browser go through here; only those of the document hooked last pass.
    void watch(BrowserView* view);

    // The view whose document is hooked, if any.
    BrowserView* hookedView() const { return hookedView_; }

signals:
    // A drag ended in the hooked document: the dragged link's address, empty when no link was dragged.
    void linkDragged(const QString& href);
    // The page answered a hook request: hooked says whether the hook took.
    void hookAnswered(qg::shell::BrowserView* view, bool hooked);

private:
    void onLinkDragged(BrowserView* view, const QString& href, int token);

    int lastToken_ = 0;
    int hookedToken_ = 0;
    QPointer<BrowserView> hookedView_;
};

// The web view of this program under a point of the screen, or nullptr when the point is over something
// else: how the element picker finds the page under the mouse.
QWebEngineView* webViewAtScreenPoint(const QPoint& globalPos);

}  // namespace qg::shell
