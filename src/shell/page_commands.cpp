/*
 * Routes the toolbar's back, forward, refresh, stop and home actions, and the menu's search-page
 * item, to pages taken from a PageProvider. The four navigation commands share one helper that
 * calls a Page member on the target page. Home loads the settings' home page in the target page,
 * while search page loads the search page in the selected tab's page. Each command does nothing
 * when there is no page or the address setting is empty.
 */
#include "shell/page_commands.h"

#include <QAction>

#include "shell/main_menu.h"
#include "shell/shell_context.h"

namespace qg::shell {

PageCommands::PageCommands(PageProvider& pages, const platform::QuillgateSettings& settings, QObject* parent)
    : QObject(parent), pages_(pages), settings_(settings) {}

PageCommands::PageCommands(const ShellContext& context, QObject* parent)
    : PageCommands(context.pages, context.settings, parent) {
    const ToolbarActions& toolbar = context.toolbar;
    connect(toolbar.back, &QAction::triggered, this, &PageCommands::back);
    connect(toolbar.forward, &QAction::triggered, this, &PageCommands::forward);
    connect(toolbar.refresh, &QAction::triggered, this, &PageCommands::refresh);
    connect(toolbar.stop, &QAction::triggered, this, &PageCommands::stop);
    connect(toolbar.home, &QAction::triggered, this, &PageCommands::home);
    // A context without a menu bar has the toolbar alone.
    if (QAction* item = context.menu.searchPage) {
        connect(item, &QAction::triggered, this, &PageCommands::searchPage);
        item->setEnabled(true);
    }
}

void PageCommands::back() {
    onTarget(&Page::back);
}

void PageCommands::forward() {
    onTarget(&Page::forward);
}

void PageCommands::refresh() {
    onTarget(&Page::reload);
}

void PageCommands::stop() {
    onTarget(&Page::stop);
}

// The pointer to member lets the four commands share one null check: back passes &Page::back,
// which is called on the target page if one is chosen.
void PageCommands::onTarget(void (Page::*command)()) {
    if (Page* page = pages_.targetPage()) {
        (page->*command)();
    }
}

void PageCommands::home() {
    Page* page = pages_.targetPage();
    // An empty home page loads nothing, as an empty address typed by the user.
    if (page != nullptr && !settings_.homePage.isEmpty()) {
        // fromUserInput turns a bare host such as example.com into an http address.
        page->load(QUrl::fromUserInput(settings_.homePage));
    }
}

void PageCommands::searchPage() {
    Page* page = pages_.selectedTabPage();
    // Unlike home, this goes to the selected tab and never to the right-hand page.
    if (page != nullptr && !settings_.searchPage.isEmpty()) {
        page->load(QUrl::fromUserInput(settings_.searchPage));
    }
}

}  // namespace qg::shell
