#pragma once

#include <QObject>
#include <QString>

namespace qg::shell {
class MainWindow;
}

namespace qg::tools {

// 帮助: 关于我们 (who made the program, and its version), 检查更新 (the version check, "无新版本！" also when
// the maker's site cannot be reached) and 在线帮助 (the maker's forum in a new tab).
class HelpMenu : public QObject {
    Q_OBJECT
public:
    explicit HelpMenu(shell::MainWindow& window, QObject* parent = nullptr);

    void about();
    void checkForUpdate();
    void onlineHelp();

    static QString aboutText();
    static QString aboutTitle();

private:
    shell::MainWindow& window_;
};

}  // namespace qg::tools
