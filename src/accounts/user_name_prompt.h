#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace qg::accounts {

// "输入用户名": asks for the user name of the account now logged in. Modal over the whole program while
// shown; answered reports the name as typed on "确认", and empty text on "取消" or any other way of
// closing it.
class UserNamePrompt : public QDialog {
    Q_OBJECT
public:
    explicit UserNamePrompt(QWidget* owner);

    // Shows the prompt with an empty edit box.
    void ask();

    QLineEdit* editBox() const { return edit_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void answered(const QString& userName);

private:
    QLineEdit* edit_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

}  // namespace qg::accounts
