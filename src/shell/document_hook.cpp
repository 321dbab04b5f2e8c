/*
 * Hooks a page's document through the Hook script module and passes on its dragEnded reports only
 * when the report carries the winning hook's token and comes from the hooked page. Each hook call
 * takes a new token, and a successful answer records the page and token if the token is newer.
 * Reports arrive only from pages that were given to watch.
 */
#include "shell/document_hook.h"

namespace qg::shell {

void DocumentHook::watch(Page* page) {
    connect(page, &Page::scriptEvent, this,
            [this, page](const QString& module, const QString& event, const QVariantList& arguments) {
                onScriptEvent(page, module, event, arguments);
            });
}

void DocumentHook::hook(Page* page) {
    if (page == nullptr || page->url().isEmpty()) {
        return;  // no document yet: the previous hook stays
    }
    // Tokens start at 1. If hook A gets 1 and hook B gets 2, and B answers true first,
    // hookedToken_ becomes 2 and A's later true answer is ignored.
    const int token = ++lastToken_;
    QPointer<Page> guarded(page);
    page->callScript({ScriptModule::Hook, QStringLiteral("hook"), {token}}, this,
                     [this, guarded, token](const ScriptResult& result) {
                         // If the page is gone before it answers, nothing is recorded or emitted.
                         if (!guarded) {
                             return;
                         }
                         const bool hooked = result.hasValue() && result.value.toBool();
                         // Answers may arrive out of order: a later hook always wins over an earlier one.
                         if (hooked && token > hookedToken_) {
                             hookedToken_ = token;
                             hookedPage_ = guarded;
                         }
                         emit hookAnswered(guarded, hooked);
                     });
}

void DocumentHook::onScriptEvent(Page* page, const QString& module, const QString& event,
                                 const QVariantList& arguments) {
    if (module != QLatin1String("hook") || event != QLatin1String("dragEnded") || arguments.size() != 2) {
        return;
    }
    // No hook is given token 0, and toInt yields 0 for a value that is not a number, so such
    // reports never pass.
    const int token = arguments.at(1).toInt();
    if (token != 0 && token == hookedToken_ && page == hookedPage_) {
        emit linkDragged(arguments.at(0).toString());
    }
}

}  // namespace qg::shell
