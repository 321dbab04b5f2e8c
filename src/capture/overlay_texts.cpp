/*
 * Computes, as plain values, what the rectangular screenshot writes and where. That covers the
 * info box's position, frame and lines beside the pointer, the panel's pixel line and its help
 * lines for each phase with their rectangles, and where the panel moves to dodge the pointer.
 * Nothing here paints: the overlay and the panel draw what these functions return.
 */
#include "capture/overlay_texts.h"

namespace qg::capture {

namespace {

// closed false leaves off the parenthesis: pair(1200, 30, false) gives "(1200,30".
QString pair(int a, int b, bool closed) {
    QString text = QStringLiteral("(%1,%2").arg(a).arg(b);
    if (closed) {
        text += u')';
    }
    return text;
}

}  // namespace

QPoint infoBoxPosition(QPoint pointer, QRect bounds) {
    // On a desktop of width 1920 at left 0, a pointer x of 1860 is past 1850, so the text starts
    // at 1796. Vertically the box needs 6*12+12 = 84 pixels above the pointer and sits 80 above
    // it; otherwise it sits 8 below.
    const int x = pointer.x() > bounds.left() + bounds.width() - 70 ? pointer.x() - 64 : pointer.x() + 8;
    const int y = pointer.y() >= bounds.top() + 6 * kInfoLineSpacing + 12
                      ? pointer.y() - (6 * kInfoLineSpacing + 8)
                      : pointer.y() + 8;
    return {x, y};
}

QRect infoBoxFrame(QPoint textTopLeft) {
    // Text at (100,100) gives frame corners (97,97) and (155,175).
    return QRect(textTopLeft - QPoint(3, 3), textTopLeft + QPoint(55, 75));
}

QStringList infoBoxLines(Edges selection, QPoint pointer) {
    const Edges n = normalised(selection);
    const int width = widthOf(n);
    return {QStringLiteral("顶点位置"), pair(n.left, n.top, true),
            QStringLiteral("矩形大小"), pair(width, heightOf(n), width < 1000),
            QStringLiteral("光标坐标"), pair(pointer.x(), pointer.y(), pointer.x() < 1000)};
}

QString pixelLine(QColor colour) {
    return QStringLiteral("·当前像素RGB(%1,%2,%3)")
        .arg(colour.red(), 3)
        .arg(colour.green(), 3)
        .arg(colour.blue(), 3);
}

QList<PanelLine> helpLines(SelectionPhase phase) {
    switch (phase) {
        case SelectionPhase::Selected:
            return {{QStringLiteral("·用鼠标左键调整截取范围的大小和位置"), 24},
                    {QStringLiteral("·截取范围内双击鼠标左键保存图像，结束操作"), 24},
                    {QStringLiteral("·点击鼠标右键重新选择"), 12}};
        case SelectionPhase::Selecting:
            return {{QStringLiteral("·松开鼠标左键确定截取范围"), 12},
                    {QStringLiteral("·按'ESC'键退出"), 12}};
        case SelectionPhase::Idle:
            break;
    }
    return {{QStringLiteral("·按下鼠标左键不放选择截取范围"), 24},
            {QStringLiteral("·按'ESC'键或鼠标右键退出"), 12}};
}

QList<QRect> panelTextRects(const QList<PanelLine>& help, int panelWidth) {
    QList<QRect> rects;
    // The pixel line takes y 30..42. A 24-high help line after it spans 52..76, since each line
    // starts 10 below the previous bottom.
    QRect last(QPoint(5, 30), QPoint(panelWidth - 5, 42));
    rects << last;
    for (const PanelLine& line : help) {
        const int top = last.bottom() + 10;
        last = QRect(QPoint(5, top), QPoint(panelWidth - 5, top + line.height));
        rects << last;
    }
    return rects;
}

int dodgedPanelLeft(int pointerX, QRect bounds, int panelWidth) {
    // A pointer in the right half sends the panel 8 pixels from the left edge; a pointer in the
    // left half sends it 8 from the right edge.
    if (pointerX - bounds.left() >= bounds.width() / 2) {
        return bounds.left() + 8;
    }
    return bounds.left() + bounds.width() - panelWidth - 8;
}

}  // namespace qg::capture
