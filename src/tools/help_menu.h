#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qg::platform {
class Dialogs;
struct QuillgateSettings;
}  // namespace qg::platform

namespace qg::shell {
class WindowCommands;
struct ShellContext;
}  // namespace qg::shell

namespace qg::tools {

// 帮助: 关于我们 (who made the program, and its version), 检查更新 (the version check, "无新版本！" also when
// the maker's site cannot be reached) and 在线帮助 (the maker's forum in a new tab).
class HelpMenu : public QObject {
    Q_OBJECT
public:
    HelpMenu(const shell::ShellContext& context, shell::WindowCommands& window, QObject* parent = nullptr);

    void about();
    void checkForUpdate();
    void onlineHelp();

    static QString aboutText();
    static QString aboutTitle();

private:
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    const platform::QuillgateSettings& settings_;
    shell::WindowCommands& window_;
};

}  // namespace qg::tools
