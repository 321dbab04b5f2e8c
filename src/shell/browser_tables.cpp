/*
 * Holds the browser's menus, standard toolbar, window keys and system-wide hot keys as
 * function-local static tables. Each table is built on the first call and returned by reference,
 * so every caller sees the same list. Menu rows point at MainMenu members and toolbar rows at
 * ToolbarActions members. Small helpers build menu items, each setting one property. browserKeys
 * searches the key table for one command.
 */
#include "shell/browser_tables.h"

namespace qg::shell {

namespace {

// Passed as enabledAtStart, so the item starts switched off until whatever handles it turns it on.
constexpr bool kLater = false;

// Fills MenuItemRow in field order (caption, slot, checkable, checked, enabledAtStart) for an item
// that cannot be checked; key and separatorBefore keep their defaults.
MenuItemRow plain(const char* caption, QAction* MainMenu::*slot, bool enabled = true) {
    return MenuItemRow{caption, slot, false, false, enabled};
}

// A checkable item, with checked as its state at start.
MenuItemRow check(const char* caption, QAction* MainMenu::*slot, bool checked, bool enabled = true) {
    return MenuItemRow{caption, slot, true, checked, enabled};
}

// Takes the row by value and returns the changed copy, so it can wrap plain or check inline, as in
// withKey(check(...), F11).
MenuItemRow withKey(MenuItemRow row, const QKeySequence& key) {
    row.key = key;
    return row;
}

// Works the same way as withKey, here marking a separator above the item, as for the exit item.
MenuItemRow afterSeparator(MenuItemRow row) {
    row.separatorBefore = true;
    return row;
}

}  // namespace

// Every row's third field is null except the 系统工具 row's, which names &MainMenu::tools as its
// parent. 系统工具 is therefore a submenu and not a menu of the menu bar. Its items have null slots,
// so nothing in MainMenu holds their actions.
const QList<MenuRow>& menuTable() {
    static const QList<MenuRow> table = {
        {"文件(&F)",
         &MainMenu::file,
         nullptr,
         {plain("新建空白页", &MainMenu::newBlankPage), plain("另存为", &MainMenu::saveAs, kLater),
          plain("搜索页面", &MainMenu::searchPage, kLater), plain("打印", &MainMenu::print, kLater),
          plain("打印预览", &MainMenu::printPreview, kLater), plain("页面设置", &MainMenu::pageSetup, kLater),
          check("脱机工作", &MainMenu::workOffline, false, kLater),
          afterSeparator(plain("退出", &MainMenu::exit))}},
        {"查看(&V)",
         &MainMenu::view,
         nullptr,
         {check("状态栏", &MainMenu::statusBar, true), plain("网页源文件", &MainMenu::pageSource, kLater),
          plain("网页cookie", &MainMenu::pageCookie, kLater),
          withKey(check("全屏显示", &MainMenu::fullScreen, false, kLater), QKeySequence(Qt::Key_F11)),
          withKey(plain("隐藏窗口", &MainMenu::hideWindow), QKeySequence(Qt::Key_F12))}},
        {"工具(&T)",
         &MainMenu::tools,
         nullptr,
         {plain("屏幕取色截图", &MainMenu::colourPicker, kLater),
          check("禁止弹窗", &MainMenu::blockPopups, true),
          plain("Internet选项", &MainMenu::internetOptions, kLater)}},
        {"系统工具",
         &MainMenu::systemTools,
         &MainMenu::tools,
         {plain("记事本", nullptr, kLater), plain("计算器", nullptr, kLater), plain("画图", nullptr, kLater),
          plain("系统配置程序", nullptr, kLater), plain("注册表编辑器", nullptr, kLater),
          plain("计算机管理", nullptr, kLater), plain("策略编辑器", nullptr, kLater),
          plain("命令提示符", nullptr, kLater), plain("远程桌面连接", nullptr, kLater)}},
        {"网站(&W)",
         &MainMenu::site,
         nullptr,
         {withKey(check("发帖模式", &MainMenu::postingMode, false), QKeySequence(Qt::CTRL | Qt::Key_W)),
          plain("模块管理", &MainMenu::moduleManager, kLater)}},
        {"帮助(&H)",
         &MainMenu::help,
         nullptr,
         {plain("关于我们", &MainMenu::about, kLater), plain("检查更新", &MainMenu::checkForUpdate, kLater),
          plain("在线帮助", &MainMenu::onlineHelp, kLater)}},
    };
    return table;
}

// Every button is 32 wide except the last, which is 44.
const QList<ToolbarButtonRow>& toolbarTable() {
    static const QList<ToolbarButtonRow> table = {
        {"新建空白页", ToolbarPicture::NewPage, &ToolbarActions::newBlankPage, 32},
        {"后退", ToolbarPicture::Back, &ToolbarActions::back, 32},
        {"前进", ToolbarPicture::Forward, &ToolbarActions::forward, 32},
        {"刷新", ToolbarPicture::Reload, &ToolbarActions::refresh, 32},
        {"停止", ToolbarPicture::Stop, &ToolbarActions::stop, 32},
        {"主页", ToolbarPicture::Home, &ToolbarActions::home, 32},
        {"收藏夹", ToolbarPicture::Folder, &ToolbarActions::favorites, 32},
        {"撤销", ToolbarPicture::Undo, &ToolbarActions::undo, 44},
    };
    return table;
}

// Some commands carry several sequences to cover how keys arrive. PreviousTab lists both Shift+Tab
// and Shift+Backtab, since Shift+Tab may be reported as Backtab. ZoomIn accepts Plus, Equal and
// Shift+Plus for layouts where + needs Shift.
const QList<BrowserKeyRow>& browserKeyTable() {
    // Esc is no key of the table: pages and the find bar get it (a browser stops its page on it).
    static const QList<BrowserKeyRow> table = {
        {BrowserCommand::NewBlankTab, {QKeySequence(Qt::CTRL | Qt::Key_T)}},
        {BrowserCommand::FocusAddressBox, {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}},
        {BrowserCommand::NextTab,
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}},
        {BrowserCommand::PreviousTab,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}},
        {BrowserCommand::Reload, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}},
        {BrowserCommand::Back, {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {BrowserCommand::Forward, {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {BrowserCommand::FindInPage, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        {BrowserCommand::ZoomIn,
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}},
        {BrowserCommand::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {BrowserCommand::ZoomReset, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {BrowserCommand::DownloadsList, {QKeySequence(Qt::CTRL | Qt::Key_J)}},
        // The bookmark dialog for the page looked at, as in every browser (with a favorites store only).
        {BrowserCommand::BookmarkPage, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        // The last closed tab again, as the 撤销 button does.
        {BrowserCommand::ReopenClosedTab, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}},
    };
    return table;
}

// Returns the keys of the first row whose command matches. Every BrowserCommand has a row at
// present, so the empty list only comes back for a command that has no row.
QList<QKeySequence> browserKeys(BrowserCommand command) {
    for (const BrowserKeyRow& row : browserKeyTable()) {
        if (row.command == command) {
            return row.keys;
        }
    }
    return {};
}

// Each row keeps the key code and its modifiers apart instead of as a QKeySequence.
const QList<GlobalHotKeyRow>& globalHotKeyTable() {
    static const QList<GlobalHotKeyRow> table = {
        {HotKey::F8, Qt::Key_F8, Qt::NoModifier},
        {HotKey::F9, Qt::Key_F9, Qt::NoModifier},
        {HotKey::F10, Qt::Key_F10, Qt::NoModifier},
        {HotKey::AltF, Qt::Key_F, Qt::AltModifier},
    };
    return table;
}

}  // namespace qg::shell
