#pragma once

#include <QKeySequence>
#include <QList>

#include "shell/hot_key_dispatcher.h"
#include "shell/main_menu.h"
#include "shell/standard_toolbar.h"

// The browser's menus, standard toolbar and keys as tables: the window builds itself from them, and tests
// read them without one.
namespace qg::shell {

// ---- Menus ----

struct MenuItemRow {
    const char* caption;
    QAction* MainMenu::*slot;  // null for the items of 系统工具, which are found by their captions
    bool checkable = false;
    bool checked = false;
    // Items handled by parts of the program that connect themselves later start switched off.
    bool enabledAtStart = true;
    QKeySequence key = {};
    bool separatorBefore = false;
};

struct MenuRow {
    const char* caption;
    QMenu* MainMenu::*slot;
    QMenu* MainMenu::*parent = nullptr;  // a submenu of that menu; null: a menu of the menu bar
    QList<MenuItemRow> items;
};

// The menus in the order they are made: the five of the menu bar, 系统工具 inside 工具 before its own items.
const QList<MenuRow>& menuTable();

// ---- Standard toolbar ----

// The pictures of the buttons, from the desktop style.
enum class ToolbarPicture { NewPage, Back, Forward, Reload, Stop, Home, Folder, Undo };

struct ToolbarButtonRow {
    const char* caption;
    ToolbarPicture picture;
    QAction* ToolbarActions::*slot;
    int width;  // the undo button carries the drop-down of closed tabs
};

// Left to right.
const QList<ToolbarButtonRow>& toolbarTable();

// ---- Keys ----

// What the browser's own keys do (window keys, not system-wide ones).
enum class BrowserCommand {
    NewBlankTab,
    FocusAddressBox,
    NextTab,
    PreviousTab,
    Reload,
    Back,
    Forward,
    ReopenClosedTab,
    FindInPage,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    DownloadsList,
    BookmarkPage,
};

struct BrowserKeyRow {
    BrowserCommand command;
    QList<QKeySequence> keys;
};

const QList<BrowserKeyRow>& browserKeyTable();
// The keys of command; none for a command not in the table.
QList<QKeySequence> browserKeys(BrowserCommand command);

// ---- System-wide hot keys ----

struct GlobalHotKeyRow {
    HotKey key;
    Qt::Key code;
    Qt::KeyboardModifiers modifiers;
};

// F8, F9, F10 and Alt+F: no window key or menu key may be one of them.
const QList<GlobalHotKeyRow>& globalHotKeyTable();

}  // namespace qg::shell
