#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "capture/selection_geometry.h"

// What the rectangular screenshot writes beside the pointer and in its info panel, and where.
namespace qg::capture {

// The info box's six lines are this far apart.
inline constexpr int kInfoLineSpacing = 12;

// Top-left of the info box's text for the pointer at pointer on a desktop of bounds: beside the pointer,
// flipped to its left near the right edge and above it unless it is near the top.
QPoint infoBoxPosition(QPoint pointer, QRect bounds);
// The frame drawn around the text placed at textTopLeft (inclusive corners).
QRect infoBoxFrame(QPoint textTopLeft);
// Top-left position, size and pointer position; a size or pointer x of four digits loses its closing
// parenthesis, as the box is only wide enough for three.
QStringList infoBoxLines(Edges selection, QPoint pointer);

// The states the help lines describe.
enum class SelectionPhase { Idle, Selecting, Selected };

struct PanelLine {
    QString text;
    int height;  // 24 for texts that wrap to two lines, 12 for one
};

// "·当前像素RGB(" with each component right-aligned in three characters.
QString pixelLine(QColor colour);
QList<PanelLine> helpLines(SelectionPhase phase);
// Vertical extents of the pixel line and the help lines below it, each 10 pixels under the last.
QList<QRect> panelTextRects(const QList<PanelLine>& help, int panelWidth);

// The panel's left after the pointer came over it: to the other half of the desktop.
int dodgedPanelLeft(int pointerX, QRect bounds, int panelWidth);

}  // namespace qg::capture
