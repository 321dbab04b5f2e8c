#pragma once

#include <QObject>
#include <QPointer>

#include "shell/browser_view.h"

class QAction;
class QMainWindow;

namespace qg::shell {
struct MainMenu;
class TabManager;
}  // namespace qg::shell

namespace qg::page_commands {

// 全屏显示 (F11): the window goes into the full-screen state without its menu bar, and the selected tab's
// browser becomes a child of the main window's client area covering all of it, so the page fills the
// screen. F11 again, or Esc, puts that same browser back into the tab strip at the template's rectangle,
// whichever tab is selected by then, and the window back into the state it had.
class FullScreen : public QObject {
    Q_OBJECT
public:
    // The menu item's key also works while the menu bar is hidden.
    FullScreen(QMainWindow& window, const shell::MainMenu& menu, shell::TabManager& tabs,
               QObject* parent = nullptr);
    ~FullScreen() override;

    // The browser taken out of the tab strip; nullptr when none is.
    shell::BrowserView* movedBrowser() const { return moved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTriggered(bool checked);
    void enter();
    void leave();

    QMainWindow& window_;
    QAction* item_;
    shell::TabManager& tabs_;
    QPointer<shell::BrowserView> moved_;
    Qt::WindowStates stateBefore_;
    bool menuBarWasVisible_ = true;
};

}  // namespace qg::page_commands
