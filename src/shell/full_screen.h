#pragma once

#include <QObject>
#include <QPointer>

namespace qg::shell {

class BrowserView;
class MainWindow;

// 全屏显示 (F11): the selected tab's browser becomes a child of the main window's client area at 0, 0, as
// wide as the client area, its height unchanged, so it covers the toolbar rows; the second press puts that
// same browser back into the tab strip at the template's rectangle, whichever tab is selected by then.
class FullScreen : public QObject {
    Q_OBJECT
public:
    explicit FullScreen(MainWindow& window, QObject* parent = nullptr);

    // The browser taken out of the tab strip; nullptr when none is.
    BrowserView* movedBrowser() const { return moved_; }

private:
    void onTriggered(bool checked);

    MainWindow& window_;
    QPointer<BrowserView> moved_;
};

}  // namespace qg::shell
