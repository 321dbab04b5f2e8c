/*
 * Makes a browser without a parent and starts its load, leaving the caller as its owner.
 */
#include "shell/first_page.h"

#include "shell/browser_view.h"

namespace qg::shell {

std::unique_ptr<BrowserView> requestFirstPage(QWebEngineProfile* profile, const QString& address) {
    auto browser = std::make_unique<BrowserView>(profile, nullptr);
    browser->navigate(address);
    return browser;
}

}  // namespace qg::shell
