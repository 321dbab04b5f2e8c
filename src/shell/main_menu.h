#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace qg::shell {

// The main window's menus, by their items. Items whose handlers belong to later parts of the program exist
// and are disabled until those parts connect them and switch them on.
struct MainMenu {
    QMenu* file = nullptr;
    QAction* newBlankPage = nullptr;  // 新建空白页
    QAction* saveAs = nullptr;        // 另存为
    QAction* searchPage = nullptr;    // 搜索页面
    QAction* print = nullptr;         // 打印
    QAction* printPreview = nullptr;  // 打印预览
    QAction* pageSetup = nullptr;     // 页面设置
    QAction* workOffline = nullptr;   // 脱机工作, check, off
    QAction* exit = nullptr;          // 退出

    QMenu* view = nullptr;
    QAction* statusBar = nullptr;   // 状态栏, check, on
    QAction* pageSource = nullptr;  // 网页源文件
    QAction* pageCookie = nullptr;  // 网页cookie
    QAction* fullScreen = nullptr;  // 全屏显示, check, off, F11
    QAction* hideWindow = nullptr;  // 隐藏窗口, F12, no action bound

    QMenu* tools = nullptr;
    QMenu* systemTools = nullptr;        // 系统工具 and its launchers
    QAction* colourPicker = nullptr;     // 屏幕取色截图
    QAction* blockPopups = nullptr;      // 禁止弹窗, check, on
    QAction* internetOptions = nullptr;  // Internet选项

    QMenu* site = nullptr;
    QAction* postingMode = nullptr;    // 发帖模式, check, off, Ctrl+W
    QAction* moduleManager = nullptr;  // 模块管理

    QMenu* help = nullptr;
    QAction* about = nullptr;           // 关于我们
    QAction* checkForUpdate = nullptr;  // 检查更新
    QAction* onlineHelp = nullptr;      // 在线帮助

    // Fills bar with the five menus.
    static MainMenu build(QMenuBar* bar);
};

}  // namespace qg::shell
