/*
 * A tool button drawn as a split button whose arrow presses are caught before QToolButton sees
 * them. arrowRect, the press handler and the size hint all build their style option through
 * initStyleOption, so the arrow that is drawn, the arrow that is hit and the room reserved for it
 * agree.
 */
#include "shell/drop_down_tool_button.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace qg::shell {

DropDownToolButton::DropDownToolButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(MenuButtonPopup);
}

void DropDownToolButton::initStyleOption(QStyleOptionToolButton* option) const {
    QToolButton::initStyleOption(option);
    // Drawn as a button with a separate arrow part, although no menu belongs to it.
    option->features |= QStyleOptionToolButton::MenuButtonPopup;
    option->features &= ~QStyleOptionToolButton::PopupDelay;
    option->subControls |= QStyle::SC_ToolButtonMenu;
}

QRect DropDownToolButton::arrowRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

void DropDownToolButton::mousePressEvent(QMouseEvent* event) {
    // Only a left press inside the arrow is diverted. Skipping the base handler keeps the button
    // from going down or emitting clicked.
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        emit dropDownClicked();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

QSize DropDownToolButton::sizeHint() const {
    QSize size = QToolButton::sizeHint();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Widened by the arrow's width, so the arrow part does not take room from the icon.
    size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return size;
}

}  // namespace qg::shell
