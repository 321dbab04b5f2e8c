#pragma once

#include <QObject>
#include <QPointer>

#include "page_commands/find_bar.h"

namespace qg::shell {
class FootBarHost;
class PageProvider;
}  // namespace qg::shell

namespace qg::page_commands {

// Find in page (Ctrl+F) on the target page, or the selected tab's before a target is chosen. The bar is made
// on first use and kept by the window over the foot of the page area.
class FindInPage : public QObject {
    Q_OBJECT
public:
    FindInPage(shell::PageProvider& pages, shell::FootBarHost& host, QObject* parent = nullptr);

    void open();
    // Null until first opened.
    FindBar* bar() const { return bar_; }

private:
    shell::PageProvider& pages_;
    shell::FootBarHost& host_;
    QPointer<FindBar> bar_;
};

}  // namespace qg::page_commands
