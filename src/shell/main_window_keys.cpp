// The browser's own keys, for the main window only: tabs, address box, reload, history, find and zoom.
// Esc is no shortcut: pages and the find bar get it (a browser stops its page on it). None is one of the
// global hot keys (F8, F9, F10, Alt+F) or a menu item's key (F11, F12, Ctrl+W).
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>

#include "shell/browser_view.h"
#include "shell/downloads.h"
#include "shell/find_bar.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"
#include "shell/zoom_steps.h"

namespace qg::shell {

void MainWindow::installBrowserKeys() {
    const struct {
        QList<QKeySequence> keys;
        std::function<void()> command;
    } table[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_T)}, [this] { toolbar_.newBlankPage->trigger(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}, [this] { focusAddressBox(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
         [this] { selectTabBy(1); }},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         [this] { selectTabBy(-1); }},
        {{QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)},
         [this] { toolbar_.refresh->trigger(); }},
        {{QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { toolbar_.back->trigger(); }},
        {{QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { toolbar_.forward->trigger(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { openFindBar(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
         [this] { zoomTarget(1); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoomTarget(-1); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoomTarget(0); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_J)}, [this] { downloads_->showList(); }},
        // The last closed tab again, as the 撤销 button does.
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}, [this] { toolbar_.undo->trigger(); }},
    };
    for (const auto& entry : table) {
        for (const QKeySequence& key : entry.keys) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, entry.command);
        }
    }
}

void MainWindow::focusAddressBox() {
    address_->setFocus(Qt::ShortcutFocusReason);
    address_->lineEdit()->selectAll();
}

void MainWindow::selectTabBy(int offset) {
    const int n = tabs_->count();
    if (n > 1) {
        tabs_->tabBar()->setCurrentIndex(((tabs_->currentIndex() + offset) % n + n) % n);
    }
}

void MainWindow::zoomTarget(int direction) {
    if (BrowserView* browser = targetBrowser_) {
        browser->setZoomFactor(zoomStep(browser->zoomFactor(), direction));
        showStatusText(QStringLiteral("缩放 %1%").arg(qRound(browser->zoomFactor() * 100)));
    }
}

void MainWindow::openFindBar() {
    if (findBar_ == nullptr) {
        findBar_ = new FindBar(client_);
    }
    placeFindBar();
    findBar_->openOn(targetBrowser_ != nullptr ? targetBrowser_.data() : tabs_->selectedBrowser());
}

void MainWindow::placeFindBar() {
    if (findBar_ == nullptr) {
        return;
    }
    // Over the foot of the page area, just above the status bar.
    constexpr int kHeight = 28;
    const int bottom = statusFrame_->isVisible() ? statusFrame_->y() : client_->height();
    findBar_->setGeometry(0, bottom - kHeight, client_->width(), kHeight);
    findBar_->raise();
}

}  // namespace qg::shell
