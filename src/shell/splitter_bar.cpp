/*
 * Draws a vertical splitter and drags it horizontally. A press records where in the bar the button
 * went down, each move keeps the bar under that point, and the release moves the bar a last time
 * and emits moved.
 */
#include "shell/splitter_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "shell/window_layout.h"

namespace qg::shell {

SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
}

int SplitterBar::leftFor(QMouseEvent* event) const {
    // Subtracting the grab offset keeps the same part of the bar under the cursor: a press at 3
    // and a cursor at parent x 203 give left 200 before clamping.
    const int x = mapToParent(event->position().toPoint()).x() - grabOffset_;
    return parentWidget() != nullptr ? clampSplitterLeft(x, parentWidget()->width()) : x;
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        grabOffset_ = event->position().toPoint().x();
    }
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (grabOffset_ >= 0) {
        move(leftFor(event), y());
    }
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (grabOffset_ >= 0 && event->button() == Qt::LeftButton) {
        const int left = leftFor(event);
        grabOffset_ = -1;
        move(left, y());
        emit moved(left);
    }
}

void SplitterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    painter.fillRect(rect(), palette().window());
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

}  // namespace qg::shell
