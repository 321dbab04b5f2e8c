#include "accounts/account_list.h"

#include <QMenu>
#include <QMouseEvent>

namespace qg::accounts {

AccountList::AccountList(QWidget* tabArea) : QListWidget(tabArea) {
    setObjectName(QStringLiteral("AccountList"));
    resize(100, 100);
    hide();
    menu_ = new QMenu(QStringLiteral("删除用户名"), this);
    menu_->setObjectName(QStringLiteral("删除用户名"));
    connect(menu_->addAction(QStringLiteral("删除用户")), &QAction::triggered, this,
            &AccountList::deleteRequested);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit switchRequested(item->text()); });
}

void AccountList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && itemAt(event->position().toPoint()) != nullptr) {
        menu_->popup(event->globalPosition().toPoint());
    }
}

}  // namespace qg::accounts
