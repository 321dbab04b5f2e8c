/*
 * Opens find in page: the bar is made once with no parent and handed to the host to sit at the
 * foot of the page area each time, then pointed at a page.
 */
#include "page_commands/find_in_page.h"

#include "page_commands/find_bar.h"
#include "shell/page.h"
#include "shell/shell_context.h"

namespace qg::page_commands {

FindInPage::FindInPage(shell::PageProvider& pages, shell::FootBarHost& host, QObject* parent)
    : QObject(parent), pages_(pages), host_(host) {}

void FindInPage::open() {
    if (bar_ == nullptr) {
        bar_ = new FindBar(nullptr);
    }
    host_.placeAtFoot(bar_);
    shell::Page* target = pages_.targetPage();
    // With no target chosen yet, the selected tab's page is searched.
    bar_->openOn(target != nullptr ? target : pages_.selectedTabPage());
}

}  // namespace qg::page_commands
