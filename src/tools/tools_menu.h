#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qg::platform {
class Dialogs;
}  // namespace qg::platform

namespace qg::shell {
class WindowCommands;
struct ShellContext;
}  // namespace qg::shell

namespace qg::tools {

class ProgramStarter;
class SettingsStore;

// 工具: the items of 系统工具 start their tools (see system_tools.h), Internet选项 opens the settings
// dialog modally; the values it saves are used by the running program at once.
class ToolsMenu : public QObject {
    Q_OBJECT
public:
    // starter and store must outlive the menu.
    ToolsMenu(const shell::ShellContext& context, shell::WindowCommands& window, ProgramStarter& starter,
              SettingsStore& store, QObject* parent = nullptr);

    // Starts the tool of the 系统工具 item; the program started, or empty text (nothing installed).
    QString runTool(const QString& menuItem);
    void openSettings();

private:
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    shell::WindowCommands& window_;
    ProgramStarter& starter_;
    SettingsStore& store_;
};

}  // namespace qg::tools
