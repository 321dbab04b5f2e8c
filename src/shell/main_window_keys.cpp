// The browser's own keys, for the main window only: tabs, address box, reload and history (find, zoom and
// the downloads list come with their features). The keys are those of the browser's key table.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "shell/browser_tables.h"
#include "shell/browser_view.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"
#include "shell/window_keys.h"

namespace qg::shell {

// Binds each row of the browser key table to a command on this window. The toolbar's actions are
// triggered rather than their work being done here, so a key behaves just as the button does. Rows
// for find, zoom, downloads and bookmarks are skipped with continue, so they get no key here.
void MainWindow::installBrowserKeys() {
    for (const BrowserKeyRow& row : browserKeyTable()) {
        std::function<void()> command;
        switch (row.command) {
            case BrowserCommand::NewBlankTab:
                command = [this] { toolbar_.newBlankPage->trigger(); };
                break;
            case BrowserCommand::FocusAddressBox:
                command = [this] { focusAddressBox(); };
                break;
            case BrowserCommand::NextTab:
                command = [this] { selectTabBy(1); };
                break;
            case BrowserCommand::PreviousTab:
                command = [this] { selectTabBy(-1); };
                break;
            case BrowserCommand::Reload:
                command = [this] { toolbar_.refresh->trigger(); };
                break;
            case BrowserCommand::Back:
                command = [this] { toolbar_.back->trigger(); };
                break;
            case BrowserCommand::Forward:
                command = [this] { toolbar_.forward->trigger(); };
                break;
            case BrowserCommand::ReopenClosedTab:
                command = [this] { toolbar_.undo->trigger(); };
                break;
            case BrowserCommand::FindInPage:
            case BrowserCommand::ZoomIn:
            case BrowserCommand::ZoomOut:
            case BrowserCommand::ZoomReset:
            case BrowserCommand::DownloadsList:
            case BrowserCommand::BookmarkPage:
                continue;  // the features' own
        }
        addWindowKeys(this, row.keys, command);
    }
}

void MainWindow::focusAddressBox() {
    // Select all so that typing right away replaces the current address.
    address_->setFocus(Qt::ShortcutFocusReason);
    address_->lineEdit()->selectAll();
}

void MainWindow::selectTabBy(int offset) {
    const int n = tabs_->count();
    if (n > 1) {
        // The double modulo wraps both ways and keeps the result in 0..n-1: with three tabs,
        // current 0 and offset -1, (-1 % 3 + 3) % 3 = 2, the last tab. With one tab or none
        // nothing changes.
        tabs_->tabBar()->setCurrentIndex(((tabs_->currentIndex() + offset) % n + n) % n);
    }
}

void MainWindow::placeAtFoot(QWidget* bar) {
    // Reparented only when needed, so that the bar sits within the page area whose size
    // placeFootBar measures.
    if (bar->parentWidget() != client_) {
        bar->setParent(client_);
    }
    // Only the latest bar is remembered; a bar placed earlier keeps its last geometry.
    footBar_ = bar;
    placeFootBar();
}

void MainWindow::placeFootBar() {
    if (footBar_ == nullptr) {
        return;
    }
    // Over the foot of the page area, just above the status bar.
    constexpr int kHeight = 28;
    // With the status frame shown at y 500, the bar covers 472 to 500; with it hidden, the bar
    // sits at the foot of client_.
    const int bottom = statusFrame_->isVisible() ? statusFrame_->y() : client_->height();
    footBar_->setGeometry(0, bottom - kHeight, client_->width(), kHeight);
    // Raised so that it stays above the sibling widgets it overlaps.
    footBar_->raise();
}

}  // namespace qg::shell
