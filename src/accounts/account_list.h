#pragma once

#include <QListWidget>
#include <QPointer>
#include <QString>

class QMenu;

namespace qg::accounts {

// The list of the users saved for a site, over the tab area just above the account toolbar. A double-click
// on an entry asks to switch to it; releasing the right button over an entry pops up "删除用户名" with
// "在新标签中打开", which asks to open the selected user in a tab of its own, and "删除用户", which asks to
// delete the selected entry. Esc or a click anywhere else hides it, as a drop-down list does.
class AccountList : public QListWidget {
    Q_OBJECT
public:
    explicit AccountList(QWidget* tabArea);

    // The menu of the right button: "在新标签中打开", "删除用户".
    QMenu* userMenu() const { return menu_; }
    // A widget whose clicks do not hide the list (the button that toggles it).
    void setToggleButton(QWidget* button) { toggle_ = button; }

signals:
    void switchRequested(const QString& userName);
    void deleteRequested();
    void openInNewTabRequested(const QString& userName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* menu_;
    QPointer<QWidget> toggle_;
};

}  // namespace qg::accounts
