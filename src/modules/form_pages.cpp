/*
 * Looks up the two pages anew on every call: the right-hand page serves as the form and the
 * selected tab as the source, and a page with an empty URL counts as absent. Every script call
 * goes through callScriptAndWait on the Forms module, so each operation blocks until the page
 * answers or the call fails. Answers are read as booleans. An unanswered call counts as failure
 * everywhere except pasteSeen, where it counts as seen.
 */
#include "modules/form_pages.h"

#include <QJsonArray>

namespace qg::modules {

namespace {

// An empty URL is treated the same as no page at all; both page getters share this test.
bool holdsDocument(const shell::Page* page) {
    return page != nullptr && !page->url().isEmpty();
}

}  // namespace

// The page is fetched on each call and never kept, so a page the provider has since replaced or
// dropped is not used.
shell::Page* FormPages::form() const {
    shell::Page* page = pages_.rightPage();
    return holdsDocument(page) ? page : nullptr;
}

shell::Page* FormPages::source() const {
    shell::Page* page = pages_.selectedTabPage();
    return holdsDocument(page) ? page : nullptr;
}

bool FormPages::hasForm() const {
    return form() != nullptr;
}

bool FormPages::hasSource() const {
    return source() != nullptr;
}

void FormPages::copySelection() {
    if (shell::Page* page = source()) {
        page->copy();
    }
}

std::optional<QString> FormPages::sourceHtml() {
    shell::Page* page = source();
    if (page == nullptr) {
        return std::nullopt;
    }
    const shell::ScriptResult result =
        page->callScriptAndWait({shell::ScriptModule::Forms, QStringLiteral("documentHtml"), {}});
    // An unanswered call gives nothing rather than an empty string, so the caller can tell a page
    // that could not be read from an empty one.
    if (!result.hasValue()) {
        return std::nullopt;
    }
    return result.value.toString();
}

bool FormPages::callOnForm(const QString& function, const ModuleStep& step, bool withValue) {
    shell::Page* page = form();
    if (page == nullptr) {
        return false;
    }
    // The arguments are positional: tag, identifierKind, identifier, and for selectTarget alone
    // the step's value as a fourth.
    QJsonArray arguments{step.tag, step.identifierKind, step.identifier};
    if (withValue) {
        arguments.append(step.value);
    }
    const shell::ScriptResult result =
        page->callScriptAndWait({shell::ScriptModule::Forms, function, arguments});
    // An unanswered call and a false answer both count as no element found.
    return result.hasValue() && result.value.toBool();
}

bool FormPages::focusTarget(const ModuleStep& step) {
    return callOnForm(QStringLiteral("focusTarget"), step, false);
}

bool FormPages::clickTarget(const ModuleStep& step) {
    return callOnForm(QStringLiteral("clickTarget"), step, false);
}

bool FormPages::selectTarget(const ModuleStep& step) {
    return callOnForm(QStringLiteral("selectTarget"), step, true);
}

void FormPages::pasteIntoRightBrowser() {
    if (shell::Page* page = form()) {
        page->paste();
    }
}

bool FormPages::pasteSeen() {
    shell::Page* page = form();
    if (page == nullptr) {
        return true;  // the page is gone: nothing to wait for
    }
    const shell::ScriptResult result =
        page->callScriptAndWait({shell::ScriptModule::Forms, QStringLiteral("pasteSeen"), {}});
    // Unlike the other calls, an unanswered script counts as seen, so a caller waiting on it is
    // not held back by a page that cannot reply.
    return !result.hasValue() || result.value.toBool();
}

}  // namespace qg::modules
