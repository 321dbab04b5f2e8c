#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>
#include <array>
#include <optional>

// The geometry of the rectangular screenshot's selection, in global (virtual-desktop) pixels. A selection
// keeps its four edges as the mouse left them, all inclusive, so that it may be inverted while a handle is
// dragged past the opposite edge; it is normalised when the button is released and whenever it is drawn.
namespace qg::capture {

struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const Edges&, const Edges&) = default;
};

// Left/right and top/bottom swapped where needed.
Edges normalised(Edges edges);
// Inclusive sizes of the normalised rectangle.
int widthOf(Edges edges);
int heightOf(Edges edges);
bool contains(Edges edges, QPoint point);  // on the normalised rectangle, edges included
QRect toRect(Edges edges);                 // the normalised rectangle as a QRect

// The eight handles and the move of the whole rectangle, numbered as the mouse actions know them.
enum class Handle { None = 0, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight, Move };

// The 5 x 5 square of each of the eight handles, centred on a corner or the middle of an edge (a middle is
// the truncated mean of the two coordinates). Index 0 is Handle::TopLeft, 7 Handle::BottomRight.
std::array<QRect, 8> handleSquares(Edges edges);

// Which handle, edge or inside the pointer is over; the first match in a fixed order wins, so that the
// corners that resize both ways take precedence over the edges next to them.
Handle hitTest(Edges edges, QPoint point);

// The cursor that shows what a press at a handle would do; nullopt: the overlay's own arrow.
std::optional<Qt::CursorShape> cursorFor(Handle handle);

// Where the press that started a drag found the rectangle and the pointer.
struct DragOrigin {
    QPoint topLeft;
    QPoint pointer;
};

// The rectangle after the pointer moved to point with a handle held.
Edges applyHandle(Edges edges, Handle handle, QPoint point, DragOrigin origin);

Edges movedBy(Edges edges, int dx, int dy);

// The normalised rectangle cut to bounds; nullopt when nothing of it lies inside.
std::optional<Edges> clampedTo(Edges edges, QRect bounds);

}  // namespace qg::capture
