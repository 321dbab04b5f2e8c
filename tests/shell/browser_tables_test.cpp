// The browser's menus, toolbar and keys read from their tables, without a window: every key does one thing
// and none is taken by the menus or the system-wide hot keys; every item of the menu struct is made once.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "shell/browser_tables.h"

namespace qg::shell {
namespace {

QList<QKeySequence> menuKeys() {
    QList<QKeySequence> keys;
    for (const MenuRow& menu : menuTable()) {
        for (const MenuItemRow& item : menu.items) {
            if (!item.key.isEmpty()) {
                keys.append(item.key);
            }
        }
    }
    return keys;
}

TEST(BrowserTables, EveryWindowKeyIsOneCommandsAndNoneIsAMenuKeyOrAHotKey) {
    QList<QKeySequence> taken = menuKeys();
    EXPECT_EQ(taken, QList<QKeySequence>({QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_F12),
                                          QKeySequence(Qt::CTRL | Qt::Key_W)}));
    for (const GlobalHotKeyRow& hotKey : globalHotKeyTable()) {
        taken.append(QKeySequence(hotKey.modifiers | hotKey.code));
    }
    QList<QKeySequence> seen;
    QSet<int> commands;
    for (const BrowserKeyRow& row : browserKeyTable()) {
        EXPECT_FALSE(commands.contains(static_cast<int>(row.command))) << "a command in two rows";
        commands.insert(static_cast<int>(row.command));
        EXPECT_FALSE(row.keys.isEmpty());
        for (const QKeySequence& key : row.keys) {
            SCOPED_TRACE(key.toString().toStdString());
            EXPECT_FALSE(taken.contains(key));
            EXPECT_FALSE(seen.contains(key));              // two shortcuts of one key would both be dead
            EXPECT_NE(key, QKeySequence(Qt::Key_Escape));  // pages and the find bar get Esc
            seen.append(key);
        }
    }
    EXPECT_EQ(commands.size(), static_cast<int>(BrowserCommand::BookmarkPage) + 1)
        << "a command without keys";
    EXPECT_EQ(browserKeys(BrowserCommand::FindInPage),
              QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_F)}));
    EXPECT_EQ(seen.size(), 21);
}

TEST(BrowserTables, TheMenusHoldEveryItemOnceInTheDesignsOrderAndState) {
    QStringList menus;
    QSet<QString> captions;
    QStringList onAtStart;
    QStringList checked;
    QList<QAction * MainMenu::*> filledSlots;
    for (const MenuRow& menu : menuTable()) {
        menus.append(QString::fromUtf8(menu.caption));
        for (const MenuItemRow& item : menu.items) {
            const QString caption = QString::fromUtf8(item.caption);
            EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
            captions.insert(caption);
            if (item.enabledAtStart) {
                onAtStart.append(caption);
            }
            if (item.checked) {
                checked.append(caption);
                EXPECT_TRUE(item.checkable);
            }
            if (item.slot != nullptr) {
                // A slot named twice would leave one item without its handler.
                EXPECT_FALSE(filledSlots.contains(item.slot)) << caption.toStdString();
                filledSlots.append(item.slot);
            } else {
                EXPECT_EQ(menu.slot, &MainMenu::systemTools) << caption.toStdString();
            }
        }
    }
    EXPECT_EQ(menus, QStringList({"文件(&F)", "查看(&V)", "工具(&T)", "系统工具", "网站(&W)", "帮助(&H)"}));
    EXPECT_EQ(filledSlots.size(), 21);
    EXPECT_EQ(captions.size(), 30);
    // What the shell itself handles is on at once; the rest waits for its feature.
    EXPECT_EQ(onAtStart, QStringList({"新建空白页", "退出", "状态栏", "隐藏窗口", "禁止弹窗", "发帖模式"}));
    EXPECT_EQ(checked, QStringList({"状态栏", "禁止弹窗"}));
}

TEST(BrowserTables, TheToolbarsEightButtonsFillTheDesignsRowLeftToRight) {
    QStringList captions;
    int width = 0;
    QList<QAction * ToolbarActions::*> filledSlots;
    for (const ToolbarButtonRow& button : toolbarTable()) {
        captions.append(QString::fromUtf8(button.caption));
        width += button.width;
        EXPECT_FALSE(filledSlots.contains(button.slot)) << button.caption;
        filledSlots.append(button.slot);
    }
    EXPECT_EQ(captions,
              QStringList({"新建空白页", "后退", "前进", "刷新", "停止", "主页", "收藏夹", "撤销"}));
    EXPECT_EQ(width, 268);
}

}  // namespace
}  // namespace qg::shell
