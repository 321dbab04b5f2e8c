#pragma once

#include <QObject>

class QAction;
class QToolBar;

namespace qg::shell {
class DropDownToolButton;
}

namespace qg::accounts {

// The buttons of the account toolbar, by index: separator; "用户管理" with a drop-down arrow; "退出登陆";
// separator; "查询网站信息"; "屏幕取色截屏". The colour picker's button stays disabled until a picker
// window takes it.
class AccountBar : public QObject {
    Q_OBJECT
public:
    explicit AccountBar(QToolBar* toolbar);

    shell::DropDownToolButton* userButton() const { return userButton_; }
    QAction* logOutAction() const { return logOut_; }
    QAction* siteInformationAction() const { return siteInformation_; }
    QAction* colourPickerAction() const { return colourPicker_; }

signals:
    void saveClicked();
    void listArrowClicked();
    void logOutClicked();
    void siteInformationClicked();

private:
    shell::DropDownToolButton* userButton_;
    QAction* logOut_;
    QAction* siteInformation_;
    QAction* colourPicker_;
};

}  // namespace qg::accounts
