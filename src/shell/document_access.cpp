#include "shell/document_access.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>

#include "shell/browser_view.h"
#include "shell/script_call.h"

namespace qg::shell {

void DocumentHook::watch(BrowserView* view) {
    connect(view, &BrowserView::linkDragged, this,
            [this, view](const QString& href, int token) { onLinkDragged(view, href, token); });
}

void DocumentHook::hook(BrowserView* view) {
    if (view == nullptr || view->url().isEmpty()) {
        return;  // no document yet: the previous hook stays
    }
    const int token = ++lastToken_;
    QPointer<BrowserView> guarded(view);
    QPointer<DocumentHook> self(this);
    view->page()->runJavaScript(scriptCall(QStringLiteral("window.qg && qg.hook"), {token}),
                                QWebEngineScript::ApplicationWorld,
                                [self, guarded, token](const QVariant& answer) {
                                    if (!self || !guarded) {
                                        return;
                                    }
                                    const bool hooked = answer.toBool();
                                    // Answers may arrive out of order: a later hook always wins over an
                                    // earlier one.
                                    if (hooked && token > self->hookedToken_) {
                                        self->hookedToken_ = token;
                                        self->hookedView_ = guarded;
                                    }
                                    emit self->hookAnswered(guarded, hooked);
                                });
}

void DocumentHook::onLinkDragged(BrowserView* view, const QString& href, int token) {
    if (token != 0 && token == hookedToken_ && view == hookedView_) {
        emit linkDragged(href);
    }
}

QWebEngineView* webViewAtScreenPoint(const QPoint& globalPos) {
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
            return view;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace qg::shell
