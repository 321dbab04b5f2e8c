#include "shell/full_screen.h"

#include <QAction>

#include "shell/browser_view.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"

namespace qg::shell {

namespace {

// A new parent hides a widget; it keeps being shown or hidden as before.
void moveInto(QWidget* widget, QWidget* parent, const QRect& rect) {
    const bool shown = !widget->isHidden();
    widget->setParent(parent);
    widget->setGeometry(rect);
    widget->setVisible(shown);
}

}  // namespace

FullScreen::FullScreen(MainWindow& window, QObject* parent) : QObject(parent), window_(window) {
    QAction* item = window.menu().fullScreen;
    // The check mark turns with every press; the handler follows it.
    connect(item, &QAction::triggered, this, &FullScreen::onTriggered);
    item->setEnabled(true);
}

void FullScreen::onTriggered(bool checked) {
    if (checked) {
        BrowserView* browser = window_.tabs().selectedBrowser();
        if (browser == nullptr) {
            return;
        }
        QWidget* client = window_.centralWidget();
        moveInto(browser, client, QRect(0, 0, client->width(), browser->height()));
        browser->raise();
        moved_ = browser;
        return;
    }
    // A browser whose tab was closed meanwhile is gone; there is nothing to put back.
    if (BrowserView* browser = moved_) {
        const TabManager& tabs = window_.tabs();
        moveInto(browser, tabs.tabStrip(), tabs.templateBrowser()->geometry());
        // Below the tab row's neighbours (favorites pane, splitter), as every tab browser.
        browser->lower();
    }
    moved_ = nullptr;
}

}  // namespace qg::shell
