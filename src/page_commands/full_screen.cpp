#include "page_commands/full_screen.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include "shell/browser_view.h"
#include "shell/main_menu.h"
#include "shell/tab_manager.h"

namespace qg::page_commands {

namespace {

// A new parent hides a widget; it keeps being shown or hidden as before.
void moveInto(QWidget* widget, QWidget* parent, const QRect& rect) {
    const bool shown = !widget->isHidden();
    widget->setParent(parent);
    widget->setGeometry(rect);
    widget->setVisible(shown);
}

}  // namespace

FullScreen::FullScreen(QMainWindow& window, const shell::MainMenu& menu, shell::TabManager& tabs,
                       QObject* parent)
    : QObject(parent), window_(window), item_(menu.fullScreen), tabs_(tabs) {
    QAction* item = item_;
    // The check mark turns with every press; the handler follows it.
    connect(item, &QAction::triggered, this, &FullScreen::onTriggered);
    item->setEnabled(true);
    // The key also works while the menu bar is hidden.
    window.addAction(item);
}

FullScreen::~FullScreen() {
    qApp->removeEventFilter(this);
}

void FullScreen::onTriggered(bool checked) {
    if (checked) {
        enter();
    } else {
        leave();
    }
}

void FullScreen::enter() {
    shell::BrowserView* browser = tabs_.selectedBrowser();
    if (browser == nullptr) {
        item_->setChecked(false);
        return;
    }
    QWidget* client = window_.centralWidget();
    moveInto(browser, client, client->rect());
    browser->raise();
    moved_ = browser;
    client->installEventFilter(this);
    qApp->installEventFilter(this);
    menuBarWasVisible_ = !window_.menuBar()->isHidden();
    window_.menuBar()->hide();
    stateBefore_ = window_.windowState();
    window_.setWindowState(stateBefore_ | Qt::WindowFullScreen);
}

void FullScreen::leave() {
    QWidget* client = window_.centralWidget();
    client->removeEventFilter(this);
    qApp->removeEventFilter(this);
    window_.setWindowState(stateBefore_ & ~Qt::WindowFullScreen);
    window_.menuBar()->setVisible(menuBarWasVisible_);
    // A browser whose tab was closed meanwhile is gone; there is nothing to put back.
    if (shell::BrowserView* browser = moved_) {
        moveInto(browser, tabs_.tabStrip(), tabs_.templateBrowser()->geometry());
        // Below the tab row's neighbours (favorites pane, splitter), as every tab browser.
        browser->lower();
    }
    moved_ = nullptr;
}

bool FullScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.centralWidget() && event->type() == QEvent::Resize && moved_ != nullptr) {
        moved_->setGeometry(window_.centralWidget()->rect());
    }
    if (event->type() == QEvent::KeyPress && window_.isActiveWindow()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Esc leaves full screen before it reaches the page.
            item_->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qg::page_commands
