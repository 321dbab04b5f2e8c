/*
 * Pure geometry for the rectangular selection, on Edges whose four values are inclusive pixel
 * coordinates. normalised, widthOf, heightOf, contains and toRect read a rectangle whichever way
 * it was dragged. handleSquares and hitTest decide whether a handle, an edge, the inside or
 * nothing is under a point, and cursorFor maps that to a cursor shape. applyHandle, movedBy and
 * clampedTo give the edges after a drag, after a nudge and after the final clamp to the desktop.
 */
#include "capture/selection_geometry.h"

#include <algorithm>
#include <utility>

namespace qg::capture {

namespace {

QRect squareAround(int x, int y) {
    // A 5×5 square centred on the point: (100,50) covers x 98..102 and y 48..52.
    return QRect(x - 2, y - 2, 5, 5);
}

bool onSquare(const QRect& square, QPoint point) {
    return square.contains(point);
}

// An edge counts over its length shifted two pixels towards the origin, as the handles' hit areas do.
bool onHorizontalEdge(Edges e, int edgeY, QPoint p) {
    // With left 10 and right 100, x from 9 to 97 counts.
    return p.y() == edgeY && e.left - 2 < p.x() && p.x() < e.right - 2;
}

bool onVerticalEdge(Edges e, int edgeX, QPoint p) {
    return p.x() == edgeX && e.top - 2 < p.y() && p.y() < e.bottom - 2;
}

}  // namespace

Edges normalised(Edges e) {
    if (e.left > e.right) {
        std::swap(e.left, e.right);
    }
    if (e.top > e.bottom) {
        std::swap(e.top, e.bottom);
    }
    return e;
}

int widthOf(Edges edges) {
    const Edges n = normalised(edges);
    // Both edges are inclusive: left 10 and right 19 give a width of 10.
    return n.right - n.left + 1;
}

int heightOf(Edges edges) {
    const Edges n = normalised(edges);
    return n.bottom - n.top + 1;
}

bool contains(Edges edges, QPoint point) {
    const Edges n = normalised(edges);
    return n.left <= point.x() && point.x() <= n.right && n.top <= point.y() && point.y() <= n.bottom;
}

QRect toRect(Edges edges) {
    const Edges n = normalised(edges);
    return QRect(QPoint(n.left, n.top), QPoint(n.right, n.bottom));
}

std::array<QRect, 8> handleSquares(Edges e) {
    // hitTest finds a handle's square at index value minus one, so this order must follow the
    // Handle values. The midpoints round toward zero.
    const int midX = (e.left + e.right) / 2;
    const int midY = (e.top + e.bottom) / 2;
    return {squareAround(e.left, e.top),  squareAround(midX, e.top),      squareAround(e.right, e.top),
            squareAround(e.left, midY),   squareAround(e.right, midY),    squareAround(e.left, e.bottom),
            squareAround(midX, e.bottom), squareAround(e.right, e.bottom)};
}

Handle hitTest(Edges e, QPoint p) {
    const std::array<QRect, 8> squares = handleSquares(e);
    auto square = [&squares](Handle h) { return squares[static_cast<int>(h) - 1]; };
    // The test order decides which handle wins where hit areas overlap, as they do on a selection
    // a few pixels wide. Corners BottomRight and TopLeft come first; after them come Top,
    // TopRight, Left, Right, BottomLeft, Bottom and then Move.
    if (onSquare(square(Handle::BottomRight), p)) {
        return Handle::BottomRight;
    }
    if (onSquare(square(Handle::TopLeft), p)) {
        return Handle::TopLeft;
    }
    if (onSquare(square(Handle::Top), p) || onHorizontalEdge(e, e.top, p)) {
        return Handle::Top;
    }
    if (onSquare(square(Handle::TopRight), p)) {
        return Handle::TopRight;
    }
    if (onSquare(square(Handle::Left), p) || onVerticalEdge(e, e.left, p)) {
        return Handle::Left;
    }
    if (onSquare(square(Handle::Right), p) || onVerticalEdge(e, e.right, p)) {
        return Handle::Right;
    }
    if (onSquare(square(Handle::BottomLeft), p)) {
        return Handle::BottomLeft;
    }
    if (onSquare(square(Handle::Bottom), p) || onHorizontalEdge(e, e.bottom, p)) {
        return Handle::Bottom;
    }
    // Move reads the raw edges, so it needs left <= right and top <= bottom, which leftUp's
    // normalising provides.
    if (e.left <= p.x() && p.x() <= e.right && e.top <= p.y() && p.y() <= e.bottom) {
        return Handle::Move;
    }
    return Handle::None;
}

std::optional<Qt::CursorShape> cursorFor(Handle handle) {
    switch (handle) {
        case Handle::TopLeft:
        case Handle::BottomRight:
            return Qt::SizeFDiagCursor;
        case Handle::TopRight:
        case Handle::BottomLeft:
            return Qt::SizeBDiagCursor;
        case Handle::Top:
        case Handle::Bottom:
            return Qt::SizeVerCursor;
        case Handle::Left:
        case Handle::Right:
            return Qt::SizeHorCursor;
        case Handle::Move:
            return Qt::SizeAllCursor;
        case Handle::None:
            break;
    }
    return std::nullopt;
}

Edges applyHandle(Edges e, Handle handle, QPoint p, DragOrigin origin) {
    switch (handle) {
        // Each handle sets its edges to the pointer, which may pass the opposite edge; leftUp
        // normalises at the release.
        case Handle::TopLeft:
            e.left = p.x();
            e.top = p.y();
            break;
        case Handle::Top:
            e.top = p.y();
            break;
        case Handle::TopRight:
            e.right = p.x();
            e.top = p.y();
            break;
        case Handle::Left:
            e.left = p.x();
            break;
        case Handle::Right:
            e.right = p.x();
            break;
        case Handle::BottomLeft:
            e.left = p.x();
            e.bottom = p.y();
            break;
        case Handle::Bottom:
            e.bottom = p.y();
            break;
        case Handle::BottomRight:
            e.right = p.x();
            e.bottom = p.y();
            break;
        case Handle::Move: {
            // With a press at (50,50) and top-left (10,10), a pointer at (60,45) gives top-left
            // (20,5). The rectangle moves whole, keeping its size.
            const QPoint topLeft = origin.topLeft + (p - origin.pointer);
            return movedBy(e, topLeft.x() - e.left, topLeft.y() - e.top);
        }
        case Handle::None:
            break;
    }
    return e;
}

Edges movedBy(Edges e, int dx, int dy) {
    return {e.left + dx, e.top + dy, e.right + dx, e.bottom + dy};
}

std::optional<Edges> clampedTo(Edges edges, QRect bounds) {
    // Normalising comes first, then the rectangle is intersected with bounds' inclusive right and
    // bottom. With no overlap the result is nullopt: left 2000 on a 1920-wide desktop exceeds the
    // clamped right of 1919.
    Edges n = normalised(edges);
    n.left = std::max(n.left, bounds.left());
    n.top = std::max(n.top, bounds.top());
    n.right = std::min(n.right, bounds.right());
    n.bottom = std::min(n.bottom, bounds.bottom());
    if (n.left > n.right || n.top > n.bottom) {
        return std::nullopt;
    }
    return n;
}

}  // namespace qg::capture
