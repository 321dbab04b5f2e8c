#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "platform/settings.h"
#include "shell/hot_key_dispatcher.h"
#include "shell/main_menu.h"
#include "shell/page.h"
#include "shell/standard_toolbar.h"

class QToolBar;
class QWebEngineProfile;
class QWidget;

namespace qg::shell {

class IdentityProfiles;

// A place on the status bar that the window keeps free for a feature's control.
struct StatusBarPlace {
    QWidget* bar = nullptr;
    QRect rect;
};

// Keeps a feature's bar over the foot of the page area, just above the status bar, as the window's size
// changes; the bar becomes a child of the window.
class FootBarHost {
public:
    virtual ~FootBarHost() = default;
    virtual void placeAtFoot(QWidget* bar) = 0;
};

// What the menus ask of the window itself.
class WindowCommands {
public:
    virtual ~WindowCommands() = default;
    // The one way of opening an address in a new tab (at most 15 tabs).
    virtual void openInNewTab(const QString& url) = 0;
    // The version check; done runs afterwards.
    virtual void checkForUpdate(bool silentWhenCurrent, std::function<void()> done) = 0;
    // New values of the settings file, used from now on by the window and every feature.
    virtual void replaceSettings(const platform::QuillgateSettings& settings) = 0;
};

// Pages that are never shown, on the window's profile, for the features that read documents of their own.
class HiddenPages {
public:
    virtual ~HiddenPages() = default;
    // A page for HTML the program did not write (a fragment cut out of a third-party page): the HTML's own
    // scripts do not run, it reads no local file, fetches nothing and goes nowhere on its own; the page
    // script library still reads the rendered document. It must go before the window does.
    virtual std::unique_ptr<Page> makeInertPage() = 0;
};

// Where features write the status line's text.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void showStatusText(const QString& text) = 0;
};

// What a feature of the browser gets of the shell: the pages it acts on, the dialogs, the menu's and the
// toolbar's actions, the account toolbar, the status line, the hot keys and the browser profile. Everything
// is owned by the main window, which outlives the features.
struct ShellContext {
    PageProvider& pages;
    platform::Dialogs& dialogs;
    QWidget* window;  // the parent of the features' dialogs and windows
    const MainMenu& menu;
    const ToolbarActions& toolbar;
    QToolBar* accountToolbar;
    StatusLine& statusLine;
    HotKeyDispatcher& hotKeys;
    const platform::QuillgateSettings& settings;
    // The web profile of every page of the window (downloads, cookies); null where no web engine runs.
    QWebEngineProfile* profile = nullptr;
    // Where the downloads' progress button goes.
    StatusBarPlace downloadsButton = {};
    FootBarHost* footBar = nullptr;
    HiddenPages* hiddenPages = nullptr;
    // The ordinary profile and the identity tabs' ones; null where no web engine runs.
    IdentityProfiles* identities = nullptr;
};

}  // namespace qg::shell
