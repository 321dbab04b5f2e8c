/*
 * Wires the 工具 menu: each 系统工具 action whose object name is a caption of the system tool table
 * starts that tool through the given ProgramStarter, and Internet选项 opens a new settings dialog
 * whose saved values go to the window. Actions whose name is not in the table are left as the menu
 * made them.
 */
#include "tools/tools_menu.h"

#include <QAction>
#include <QMenu>

#include "shell/shell_context.h"
#include "tools/settings_dialog.h"
#include "tools/settings_store.h"
#include "tools/system_tools.h"

namespace qg::tools {

ToolsMenu::ToolsMenu(const shell::ShellContext& context, shell::WindowCommands& window,
                     ProgramStarter& starter, SettingsStore& store, QObject* parent)
    : QObject(parent),
      dialogs_(context.dialogs),
      dialogParent_(context.window),
      window_(window),
      starter_(starter),
      store_(store) {
    const shell::MainMenu& menu = context.menu;
    for (QAction* item : menu.systemTools->actions()) {
        // The object name, not the shown text, is what must match the table's caption.
        const QString caption = item->objectName();
        if (systemTool(caption) == nullptr) {
            continue;
        }
        // The caption is captured by value, and this as context drops the connection when the menu
        // object is destroyed.
        connect(item, &QAction::triggered, this, [this, caption] { runTool(caption); });
        item->setEnabled(true);
    }
    connect(menu.internetOptions, &QAction::triggered, this, &ToolsMenu::openSettings);
    menu.internetOptions->setEnabled(true);
}

QString ToolsMenu::runTool(const QString& menuItem) {
    const SystemTool* tool = systemTool(menuItem);
    return tool != nullptr ? runSystemTool(*tool, starter_) : QString();
}

void ToolsMenu::openSettings() {
    // Made at each use: nothing of it costs the start-up.
    SettingsDialog dialog(store_, dialogs_, dialogParent_);
    if (dialog.exec() == QDialog::Accepted) {
        // Only an accepted dialog passes its values on; 取消 or a failed save leaves the window's
        // settings as they were.
        window_.replaceSettings(dialog.saved());
    }
}

}  // namespace qg::tools
