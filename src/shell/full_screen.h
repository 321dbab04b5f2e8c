#pragma once

#include <QObject>
#include <QPointer>

namespace qg::shell {

class BrowserView;
class MainWindow;

// 全屏显示 (F11): the window goes into the full-screen state without its menu bar, and the selected tab's
// browser becomes a child of the main window's client area covering all of it, so the page fills the
// screen. F11 again, or Esc, puts that same browser back into the tab strip at the template's rectangle,
// whichever tab is selected by then, and the window back into the state it had.
class FullScreen : public QObject {
    Q_OBJECT
public:
    explicit FullScreen(MainWindow& window, QObject* parent = nullptr);
    ~FullScreen() override;

    // The browser taken out of the tab strip; nullptr when none is.
    BrowserView* movedBrowser() const { return moved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTriggered(bool checked);
    void enter();
    void leave();

    MainWindow& window_;
    QPointer<BrowserView> moved_;
    Qt::WindowStates stateBefore_;
    bool menuBarWasVisible_ = true;
};

}  // namespace qg::shell
