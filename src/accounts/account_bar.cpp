/*
 * Builds the account toolbar's controls onto a toolbar it does not own, and turns their clicks
 * into the AccountBar's own signals. The constructor adds everything in one pass, so the order of
 * its calls is the order of the toolbar's actions. The icons are painted at start-up by small
 * drawing functions that share one 16×16 canvas helper. The colour picker's action is created
 * disabled and connected to nothing here.
 */
#include "accounts/account_bar.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <functional>

#include "shell/drop_down_tool_button.h"

namespace qg::accounts {

namespace {

// The toolbar's four small pictures, drawn here rather than shipped as files.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    // A transparent 16×16 pixmap, so every drawing function works in the same 0–16 coordinates and
    // leaves the corners see-through.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

QIcon userIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(40, 70, 140), 1));
        p.setBrush(QColor(90, 140, 220));
        // A head circle above a rounded body, the shape of a person.
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(2.5, 9, 11, 6), 3, 3);
    });
}

QIcon logOutIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(110, 80, 40), 1.2));
        p.setBrush(QColor(220, 180, 120));
        // A door, with a red arrow pointing out of it to the right.
        p.drawRect(QRectF(2, 1.5, 7, 13));
        p.setPen(QPen(QColor(190, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
    });
}

QIcon siteInformationIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(30, 100, 60), 1));
        p.setBrush(QColor(70, 170, 100));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // A round-capped point above a short line make an "i" on the green disc.
        p.drawPoint(QPointF(8, 4.8));
        p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
    });
}

QIcon colourPickerIcon() {
    return drawnIcon([](QPainter& p) {
        const QColor colours[] = {QColor(220, 50, 50), QColor(50, 170, 60), QColor(50, 90, 220),
                                  QColor(240, 190, 40)};
        for (int i = 0; i < 4; ++i) {
            // Each colour in a 2×2 grid: i=3 gives x = 1.5 + 1×6.5 = 8 and y = 1.5 + 1×6.5 = 8, so
            // the last square covers 8–14, inside the 1.5–14 outline drawn after it.
            p.fillRect(QRectF(1.5 + (i % 2) * 6.5, 1.5 + (i / 2) * 6.5, 6, 6), colours[i]);
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 12.5, 12.5));
    });
}

}  // namespace

// Parenting to the toolbar means the toolbar deletes this object. Adding the controls in another
// order would change the action indexes listed in the header.
AccountBar::AccountBar(QToolBar* toolbar) : QObject(toolbar) {
    toolbar->addSeparator();

    userButton_ = new shell::DropDownToolButton(toolbar);
    userButton_->setObjectName(QStringLiteral("用户管理"));
    userButton_->setIcon(userIcon());
    userButton_->setToolTip(QStringLiteral("用户管理"));
    userButton_->setAutoRaise(true);
    // The widget action gets the same text and tooltip as the button, so it carries a label even
    // where only the action is shown.
    QAction* userAction = toolbar->addWidget(userButton_);
    userAction->setText(QStringLiteral("用户管理"));
    userAction->setToolTip(QStringLiteral("用户管理"));
    // A click on the button's body saves; its arrow asks for the list of users instead.
    connect(userButton_, &QToolButton::clicked, this, &AccountBar::saveClicked);
    connect(userButton_, &shell::DropDownToolButton::dropDownClicked, this, &AccountBar::listArrowClicked);

    logOut_ = toolbar->addAction(logOutIcon(), QStringLiteral("退出登陆"));
    logOut_->setObjectName(QStringLiteral("退出登陆"));
    connect(logOut_, &QAction::triggered, this, &AccountBar::logOutClicked);

    toolbar->addSeparator();

    siteInformation_ = toolbar->addAction(siteInformationIcon(), QStringLiteral("查询网站信息"));
    siteInformation_->setObjectName(QStringLiteral("查询网站信息"));
    connect(siteInformation_, &QAction::triggered, this, &AccountBar::siteInformationClicked);

    colourPicker_ = toolbar->addAction(colourPickerIcon(), QStringLiteral("屏幕取色截屏"));
    colourPicker_->setObjectName(QStringLiteral("屏幕取色截屏"));
    // Left with no connection here, so it does nothing until something enables and connects it.
    colourPicker_->setEnabled(false);
}

}  // namespace qg::accounts
