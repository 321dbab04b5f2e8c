/*
 * Routes toolbar and menu actions to page methods. The navigation commands go through onTarget to
 * the target page, while search uses the selected tab's page. Settings are held by reference and
 * read at each press.
 */
#include "page_commands/page_commands.h"

#include <QAction>

#include "shell/main_menu.h"
#include "shell/shell_context.h"

namespace qg::page_commands {

PageCommands::PageCommands(shell::PageProvider& pages, const platform::QuillgateSettings& settings,
                           QObject* parent)
    : QObject(parent), pages_(pages), settings_(settings) {}

// Delegates to the plain constructor, then wires the toolbar actions.
PageCommands::PageCommands(const shell::ShellContext& context, QObject* parent)
    : PageCommands(context.pages, context.settings, parent) {
    const shell::ToolbarActions& toolbar = context.toolbar;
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
    onTarget(&shell::Page::back);
}

void PageCommands::forward() {
    onTarget(&shell::Page::forward);
}

void PageCommands::refresh() {
    onTarget(&shell::Page::reload);
}

void PageCommands::stop() {
    onTarget(&shell::Page::stop);
}

// Calls the given Page member, for example &shell::Page::reload, on the target page; with no
// target chosen, the press is dropped.
void PageCommands::onTarget(void (shell::Page::*command)()) {
    if (shell::Page* page = pages_.targetPage()) {
        (page->*command)();
    }
}

void PageCommands::home() {
    shell::Page* page = pages_.targetPage();
    // An empty home page loads nothing, as an empty address typed by the user.
    if (page != nullptr && !settings_.homePage.isEmpty()) {
        // fromUserInput turns a bare entry such as example.com into an http URL.
        page->load(QUrl::fromUserInput(settings_.homePage));
    }
}

void PageCommands::searchPage() {
    // Unlike the toolbar commands, this acts on the selected tab's page, not the target page.
    shell::Page* page = pages_.selectedTabPage();
    if (page != nullptr && !settings_.searchPage.isEmpty()) {
        page->load(QUrl::fromUserInput(settings_.searchPage));
    }
}

}  // namespace qg::page_commands
