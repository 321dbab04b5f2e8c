/*
 * Runs the rectangular selection as a state machine over selectionMade_, buttonDown_ and
 * handleLocked_. From Idle a drag draws the rubber band, and the release makes it a selection.
 * Later drags on a handle, an edge or the inside resize or move it through applyHandle. Right
 * button and Esc clear a selection or rubber band, or, when there is neither, ask the overlay to
 * close. A double click inside, or Enter, returns the clamped rectangle to copy and closes. The
 * overlay must feed presses, moves and releases here in order.
 */
#include "capture/region_selection.h"

namespace qg::capture {

RegionSelection::RegionSelection(QRect bounds) : bounds_(bounds) {}

SelectionPhase RegionSelection::phase() const {
    if (selectionMade_) {
        return SelectionPhase::Selected;
    }
    return buttonDown_ ? SelectionPhase::Selecting : SelectionPhase::Idle;
}

void RegionSelection::leftDown(QPoint point) {
    // With nothing selected the press anchors the top-left. With a selection, a press only counts
    // where the last mouseMove set a cursor: on a handle, an edge or inside.
    if (!selectionMade_ && !buttonDown_) {
        edges_.left = point.x();
        edges_.top = point.y();
    } else if (!cursor_) {
        return;  // outside the selection and its handles
    }
    buttonDown_ = true;
    // origin_ keeps the top-left and the press point, so a Move drag is measured from the press
    // rather than by adding up per-move deltas.
    origin_ = {QPoint(edges_.left, edges_.top), point};
    mouseMove(point);
}

void RegionSelection::mouseMove(QPoint point) {
    // With the button down, the first handle met is locked for the rest of the drag, so crossing
    // other handles mid-drag changes nothing.
    if (selectionMade_ && !handleLocked_) {
        const Handle hit = hitTest(edges_, point);
        if (buttonDown_) {
            if (hit != Handle::None) {
                active_ = hit;
                handleLocked_ = true;
            }
        } else {
            active_ = hit;
            cursor_ = cursorFor(hit);
        }
    }
    if (!buttonDown_) {
        return;
    }
    if (handleLocked_) {
        edges_ = applyHandle(edges_, active_, point, origin_);
    } else if (!selectionMade_) {
        edges_.right = point.x();
        edges_.bottom = point.y();
    }
}

void RegionSelection::leftUp(QPoint point) {
    buttonDown_ = false;
    handleLocked_ = false;
    // A release on the top-left pixel, a click without a drag, makes no selection.
    if (point != QPoint(edges_.left, edges_.top)) {
        selectionMade_ = true;
    }
    // A clear during a held button, such as a right click mid-drag, set cancelPending_; this
    // release then drops the selection it would have made.
    if (cancelPending_) {
        cancelPending_ = false;
        selectionMade_ = false;
        buttonDown_ = false;
        handleLocked_ = false;
        copied_ = false;
    }
    // Dragging up or left leaves left > right or top > bottom. Normalising restores the order that
    // hitTest's edge and Move checks rely on.
    edges_ = normalised(edges_);
    mouseMove(point);
}

RegionSelection::Outcome RegionSelection::rightUp() {
    // close is set only when there was nothing to clear, so a first right click clears and a
    // second one leaves.
    const bool hadSomething = selectionMade_ || buttonDown_;
    clear();
    return {!hadSomething, std::nullopt};
}

RegionSelection::Outcome RegionSelection::key(int key, Qt::KeyboardModifiers modifiers, QPoint pointer) {
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        return rightUp();
    }
    if (!selectionMade_) {
        return {};
    }
    switch (key) {
        case Qt::Key_Delete:
            return rightUp();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The top-left is a corner and contains counts corners as inside, so Enter always
            // copies a made selection.
            return doubleClick(QPoint(edges_.left, edges_.top));
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            // The nudge is not clamped, so the selection may leave the desktop; mouseMove then
            // updates the handle and cursor under the unmoved pointer.
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            edges_ = movedBy(edges_, dx, dy);
            mouseMove(pointer);
            return {};
        }
        default:
            return {};
    }
}

RegionSelection::Outcome RegionSelection::doubleClick(QPoint point) {
    if (!selectionMade_ || !contains(edges_, point)) {
        return {};
    }
    return copySelection();
}

bool RegionSelection::closeRequest() {
    // With a selection, a close request only clears it and keeps the overlay, like a first right
    // click.
    if (selectionMade_) {
        clear();
        return false;
    }
    return true;
}

void RegionSelection::clear() {
    if (buttonDown_) {
        cancelPending_ = true;
    }
    selectionMade_ = false;
    buttonDown_ = false;
    handleLocked_ = false;
    active_ = Handle::None;
    edges_ = {-1, -1, -1, -1};
    cursor_.reset();
}

RegionSelection::Outcome RegionSelection::copySelection() {
    Outcome outcome;
    // A selection moved wholly off the desktop by the arrow keys leaves nothing to copy.
    if (const std::optional<Edges> clamped = clampedTo(edges_, bounds_)) {
        // Edges (-10,5,100,50) on bounds (0,0,1920,1080) give QRect(0,5,101,46).
        outcome.copy = toRect(*clamped);
        copied_ = true;
    }
    clear();
    outcome.close = true;
    return outcome;
}

}  // namespace qg::capture
