/*
 * Builds a fixed-size, application-modal dialog whose label, edit box and two buttons sit at
 * absolute positions. Confirm accepts and cancel rejects, and every way of closing ends in
 * finished, which emits answered with the typed text or an empty string. ask resets and reshows
 * the same dialog, so one instance serves every save.
 */
#include "accounts/user_name_prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qg::accounts {

UserNamePrompt::UserNamePrompt(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UserNamePrompt"));
    setWindowTitle(QStringLiteral("输入用户名"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(425, 68);

    auto* label = new QLabel(QStringLiteral("请输入目前登陆帐户的用户名"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(2, 8, 168, 24);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("userName"));
    edit_->setGeometry(162, 10, 112, 18);
    confirm_ = new QPushButton(QStringLiteral("确认"), this);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setGeometry(282, 10, 56, 18);
    // Enter in the edit box presses confirm; cancel is kept from taking that role when focused.
    confirm_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setGeometry(344, 10, 56, 18);
    cancel_->setAutoDefault(false);

    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape, the title bar's close button and 取消 all end in reject: the answer is then empty.
    connect(this, &QDialog::finished, this,
            [this](int result) { emit answered(result == QDialog::Accepted ? edit_->text() : QString()); });
}

void UserNamePrompt::ask() {
    // Clearing first keeps a previous save's name from being offered again.
    edit_->clear();
    move(50, 50);
    show();
    raise();
    activateWindow();
    edit_->setFocus();
}

}  // namespace qg::accounts
