#pragma once

#include <QString>
#include <memory>

class QWebEngineProfile;

namespace qg::shell {

class BrowserView;

// The first tab's browser with its page already requested, made before the main window: the engine starts
// its processes and fetches the page while the window, its menus and toolbars are built. The window takes
// the browser over (MainWindow::takeFirstBrowser) before the event loop runs, so that every page event
// reaches it (and "禁止弹窗" holds from the page's start); an empty address requests nothing.
std::unique_ptr<BrowserView> requestFirstPage(QWebEngineProfile* profile, const QString& address);

}  // namespace qg::shell
