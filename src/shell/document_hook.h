#pragma once

#include <QObject>
#include <QPointer>

#include "shell/page.h"

namespace qg::shell {

// The page-event sink of the shell: the document of the selected tab is hooked so that a link dragged out
// of it opens in a new tab. Every new hook replaces the previous one, so only the document hooked last
// reports. A page with frames is not hooked, and the previous hook then stays as it was.
class DocumentHook : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hooks the document that page shows now. The answer comes from the page, asynchronously.
    void hook(Page* page);

    // Reports of every page go through here; only those of the document hooked last pass.
    void watch(Page* page);

    // The page whose document is hooked, if any.
    Page* hookedPage() const { return hookedPage_; }

signals:
    // A drag ended in the hooked document: the dragged link's address, empty when no link was dragged.
    void linkDragged(const QString& href);
    // The page answered a hook request: hooked says whether the hook took.
    void hookAnswered(qg::shell::Page* page, bool hooked);

private:
    void onScriptEvent(Page* page, const QString& module, const QString& event,
                       const QVariantList& arguments);

    int lastToken_ = 0;
    int hookedToken_ = 0;
    QPointer<Page> hookedPage_;
};

}  // namespace qg::shell
