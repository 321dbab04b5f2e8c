#pragma once

#include <QListWidget>
#include <QString>

class QMenu;

namespace qg::accounts {

// The list of the users saved for a site, over the tab area just above the account toolbar. A double-click
// on an entry asks to switch to it; releasing the right button over an entry pops up "删除用户名" with
// "删除用户", which asks to delete the selected entry.
class AccountList : public QListWidget {
    Q_OBJECT
public:
    explicit AccountList(QWidget* tabArea);

    // The menu of the right button; its one action is "删除用户".
    QMenu* userMenu() const { return menu_; }

signals:
    void switchRequested(const QString& userName);
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMenu* menu_;
};

}  // namespace qg::accounts
