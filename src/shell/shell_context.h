#pragma once

#include <QString>

#include "platform/dialogs.h"
#include "platform/settings.h"
#include "shell/hot_key_dispatcher.h"
#include "shell/main_menu.h"
#include "shell/page.h"
#include "shell/standard_toolbar.h"

class QToolBar;
class QWidget;

namespace qg::shell {

// Where features write the status line's text.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void showStatusText(const QString& text) = 0;
};

// What a feature of the browser gets of the shell: the pages it acts on, the dialogs, the menu's and the
// toolbar's actions, the account toolbar, the status line and the hot keys. Everything is owned by the
// main window, which outlives the features.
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
};

}  // namespace qg::shell
