/*
 * Connects the three help menu actions to handlers when constructed and enables them. about shows
 * a message box; the other two hand off to the window's commands.
 */
#include "tools/help_menu.h"

#include <QAction>

#include "platform/dialogs.h"
#include "shell/shell_context.h"

namespace qg::tools {

HelpMenu::HelpMenu(const shell::ShellContext& context, shell::WindowCommands& window, QObject* parent)
    : QObject(parent),
      dialogs_(context.dialogs),
      dialogParent_(context.window),
      settings_(context.settings),
      window_(window) {
    const shell::MainMenu& menu = context.menu;
    connect(menu.about, &QAction::triggered, this, &HelpMenu::about);
    connect(menu.checkForUpdate, &QAction::triggered, this, &HelpMenu::checkForUpdate);
    connect(menu.onlineHelp, &QAction::triggered, this, &HelpMenu::onlineHelp);
    // The actions are enabled only here, after their handlers are connected.
    for (QAction* item : {menu.about, menu.checkForUpdate, menu.onlineHelp}) {
        item->setEnabled(true);
    }
}

QString HelpMenu::aboutText() {
    // QG_VERSION must expand to a string literal, since QStringLiteral accepts only a literal.
    return QStringLiteral("Quillgate 站长浏览器 %1\n出品：Quillgate 开发组").arg(QStringLiteral(QG_VERSION));
}

QString HelpMenu::aboutTitle() {
    return QStringLiteral("关于我们");
}

void HelpMenu::about() {
    platform::showMessage(dialogs_, dialogParent_, aboutText(), aboutTitle(), platform::MessageButtons::Ok,
                          platform::MessageIcon::Information);
}

void HelpMenu::checkForUpdate() {
    window_.checkForUpdate(false, {});
}

void HelpMenu::onlineHelp() {
    // The forum address is the configured maker site with "/bbs" appended, opened through the
    // window's tab command.
    window_.openInNewTab(settings_.makerSite + QStringLiteral("/bbs"));
}

}  // namespace qg::tools
