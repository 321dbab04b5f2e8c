/*
 * Fills the menu bar from menuTable(). Each row without a parent becomes a top-level menu; its
 * submenus are added next, then its own items. Member pointers carried in the rows store each new
 * menu and action into its MainMenu field, so later parts reach them by field rather than by
 * caption.
 */
#include "shell/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "shell/browser_tables.h"

namespace qg::shell {

namespace {

// Object names are the captions, so menus and actions can be found by name. An item row without a
// slot is still added to the menu, but no field keeps it.
void addItems(MainMenu& m, QMenu* menu, const QList<MenuItemRow>& items) {
    for (const MenuItemRow& row : items) {
        if (row.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(QString::fromUtf8(row.caption));
        action->setEnabled(row.enabledAtStart);
        if (row.checkable) {
            action->setCheckable(true);
            action->setChecked(row.checked);
        }
        if (!row.key.isEmpty()) {
            action->setShortcut(row.key);
        }
        if (row.slot != nullptr) {
            m.*row.slot = action;
        }
    }
}

}  // namespace

MainMenu MainMenu::build(QMenuBar* bar) {
    MainMenu m;
    const QList<MenuRow>& table = menuTable();
    for (const MenuRow& top : table) {
        // Rows with a parent are submenus; the inner loop places them under their top menu.
        if (top.parent != nullptr) {
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromUtf8(top.caption));
        menu->setObjectName(QString::fromUtf8(top.caption));
        m.*top.slot = menu;
        // Submenus come first, their items after them.
        for (const MenuRow& sub : table) {
            // A submenu is matched by its parent being the top row's own slot pointer. Only this
            // one level of nesting is built.
            if (sub.parent == top.slot) {
                QMenu* inner = menu->addMenu(QString::fromUtf8(sub.caption));
                inner->setObjectName(QString::fromUtf8(sub.caption));
                m.*sub.slot = inner;
                addItems(m, inner, sub.items);
            }
        }
        addItems(m, menu, top.items);
    }
    return m;
}

}  // namespace qg::shell
