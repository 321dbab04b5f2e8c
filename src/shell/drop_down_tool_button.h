#pragma once

#include <QToolButton>

namespace qg::shell {

// A tool button with a drop-down arrow of its own: a click on the arrow reports dropDownClicked instead of
// opening a menu; a click on the button itself acts as usual.
class DropDownToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit DropDownToolButton(QWidget* parent = nullptr);

    // The arrow's rectangle in the button's coordinates.
    QRect arrowRect() const;

signals:
    void dropDownClicked();

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;
};

}  // namespace qg::shell
