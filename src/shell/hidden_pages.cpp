#include "shell/hidden_pages.h"

#include "shell/browser_page.h"
#include "shell/inert_web_page.h"
#include "shell/profile_cookies.h"

namespace qg::shell {

std::unique_ptr<Page> ProfileHiddenPages::makeInertPage() {
    auto* engine = new InertWebPage(profile_);
    auto page = std::make_unique<BrowserPage>(engine, ProfileCookies::of(profile_), nullptr);
    // The engine page goes with its page interface, after it.
    engine->setParent(page.get());
    return page;
}

}  // namespace qg::shell
