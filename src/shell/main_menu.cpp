#include "shell/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qg::shell {

namespace {

QAction* item(QMenu* menu, const char* caption, bool enabled = true) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(caption));
    action->setEnabled(enabled);
    return action;
}

QAction* checkItem(QMenu* menu, const char* caption, bool checked, bool enabled = true) {
    QAction* action = item(menu, caption, enabled);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

QMenu* menu(QMenuBar* bar, const char* caption) {
    QMenu* created = bar->addMenu(QString::fromUtf8(caption));
    created->setObjectName(QString::fromUtf8(caption));
    return created;
}

// Items handled by parts of the program that connect themselves later start switched off.
constexpr bool kLater = false;

}  // namespace

MainMenu MainMenu::build(QMenuBar* bar) {
    MainMenu m;
    m.file = menu(bar, "文件(&F)");
    m.newBlankPage = item(m.file, "新建空白页");
    m.saveAs = item(m.file, "另存为", kLater);
    m.searchPage = item(m.file, "搜索页面", kLater);
    m.print = item(m.file, "打印", kLater);
    m.printPreview = item(m.file, "打印预览", kLater);
    m.pageSetup = item(m.file, "页面设置", kLater);
    m.workOffline = checkItem(m.file, "脱机工作", false, kLater);
    m.file->addSeparator();
    m.exit = item(m.file, "退出");

    m.view = menu(bar, "查看(&V)");
    m.statusBar = checkItem(m.view, "状态栏", true);
    m.pageSource = item(m.view, "网页源文件", kLater);
    m.pageCookie = item(m.view, "网页cookie", kLater);
    m.fullScreen = checkItem(m.view, "全屏显示", false, kLater);
    m.fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    m.hideWindow = item(m.view, "隐藏窗口");
    m.hideWindow->setShortcut(QKeySequence(Qt::Key_F12));

    m.tools = menu(bar, "工具(&T)");
    m.systemTools = m.tools->addMenu(QStringLiteral("系统工具"));
    m.systemTools->setObjectName(QStringLiteral("系统工具"));
    for (const char* tool : {"记事本", "计算器", "画图", "系统配置程序", "注册表编辑器", "计算机管理",
                             "策略编辑器", "命令提示符", "远程桌面连接"}) {
        item(m.systemTools, tool, kLater);
    }
    m.colourPicker = item(m.tools, "屏幕取色截图", kLater);
    m.blockPopups = checkItem(m.tools, "禁止弹窗", true);
    m.internetOptions = item(m.tools, "Internet选项", kLater);

    m.site = menu(bar, "网站(&W)");
    m.postingMode = checkItem(m.site, "发帖模式", false);
    m.postingMode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m.moduleManager = item(m.site, "模块管理", kLater);

    m.help = menu(bar, "帮助(&H)");
    m.about = item(m.help, "关于我们", kLater);
    m.checkForUpdate = item(m.help, "检查更新", kLater);
    m.onlineHelp = item(m.help, "在线帮助", kLater);
    return m;
}

}  // namespace qg::shell
