#pragma once

#include <QObject>
#include <QString>

#include "platform/settings.h"
#include "shell/page.h"

namespace qg::shell {
struct ShellContext;
}

namespace qg::page_commands {

// The page commands of the standard toolbar: back, forward, refresh, stop and home act on the target page;
// before the first target is chosen they do nothing. 搜索页面 of the menu loads the search page into the
// selected tab's page. Home and search pages are read from the settings at each use, so that a change in
// the settings dialog counts at once.
class PageCommands : public QObject {
    Q_OBJECT
public:
    // Connects the toolbar's actions and 搜索页面 of context.
    PageCommands(const shell::ShellContext& context, QObject* parent = nullptr);
    // settings must outlive the commands.
    PageCommands(shell::PageProvider& pages, const platform::QuillgateSettings& settings,
                 QObject* parent = nullptr);

    void back();
    void forward();
    void refresh();
    void stop();
    void home();
    void searchPage();

private:
    void onTarget(void (shell::Page::*command)());

    shell::PageProvider& pages_;
    const platform::QuillgateSettings& settings_;
};

}  // namespace qg::page_commands
