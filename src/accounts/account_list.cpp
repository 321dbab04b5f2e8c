/*
 * Shows a site's saved users as a hidden drop-down list inside the tab area and turns
 * double-clicks and its right-button menu into requests by user name. While the list is shown it
 * filters mouse presses for the whole application and hides itself on any press outside it, its
 * menu and the toggle button in the same window. Esc hides it too.
 */
#include "accounts/account_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace qg::accounts {

AccountList::AccountList(QWidget* tabArea) : QListWidget(tabArea) {
    setObjectName(QStringLiteral("AccountList"));
    resize(100, 100);
    hide();
    menu_ = new QMenu(QStringLiteral("删除用户名"), this);
    menu_->setObjectName(QStringLiteral("删除用户名"));
    connect(menu_->addAction(QStringLiteral("在新标签中打开")), &QAction::triggered, this, [this] {
        const QListWidgetItem* selected = currentItem();
        // Acts only on an item that is still selected, so a current but deselected item opens
        // nothing.
        if (selected != nullptr && selected->isSelected()) {
            emit openInNewTabRequested(selected->text());
        }
    });
    // Carries no name: a receiver has to read the current item itself.
    connect(menu_->addAction(QStringLiteral("删除用户")), &QAction::triggered, this,
            &AccountList::deleteRequested);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit switchRequested(item->text()); });
}

void AccountList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the release has already updated the current item that the
    // menu's actions read.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && itemAt(event->position().toPoint()) != nullptr) {
        menu_->popup(event->globalPosition().toPoint());
    }
}

void AccountList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        // Accepted, so the Esc key press does not reach the parent widget.
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void AccountList::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    qApp->installEventFilter(this);  // watches clicks outside only while shown
    // Focus is taken so that Esc and the arrow keys reach the list.
    setFocus(Qt::PopupFocusReason);
}

void AccountList::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QListWidget::hideEvent(event);
}

bool AccountList::eventFilter(QObject* watched, QEvent* event) {
    // Clicks in other windows (the user-name prompt of a save) leave the list as it is.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool inside = widget == this || isAncestorOf(widget) || widget == menu_ ||
                            menu_->isAncestorOf(widget) ||
                            (toggle_ != nullptr && (widget == toggle_ || toggle_->isAncestorOf(widget)));
        if (!inside) {
            hide();
        }
    }
    // Returning false lets the press still reach the widget that was clicked.
    return false;
}

}  // namespace qg::accounts
