#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>
#include <optional>

#include "capture/overlay_texts.h"
#include "capture/selection_geometry.h"

// The rectangular screenshot's selection as the mouse and keys change it, without a window: the overlay
// forwards its events here and draws what this says. Points are global (virtual-desktop) pixels.
namespace qg::capture {

class RegionSelection {
public:
    // bounds: the desktop that the copy is clamped to.
    explicit RegionSelection(QRect bounds);

    // What the overlay does after an event.
    struct Outcome {
        bool close = false;         // destroy the overlay
        std::optional<QRect> copy;  // copy this part of the snapshot (already clamped) first
    };

    void leftDown(QPoint point);
    void mouseMove(QPoint point);
    void leftUp(QPoint point);
    Outcome rightUp();
    // Esc, Delete, Enter and the arrow keys; pointer: where the mouse is now.
    Outcome key(int key, Qt::KeyboardModifiers modifiers, QPoint pointer);
    Outcome doubleClick(QPoint point);
    // Whether a close request (Alt+F4, the window manager) may close the overlay.
    bool closeRequest();

    Edges edges() const { return edges_; }
    bool selectionMade() const { return selectionMade_; }
    bool buttonDown() const { return buttonDown_; }
    bool handleLocked() const { return handleLocked_; }
    Handle activeHandle() const { return active_; }
    bool cancelPending() const { return cancelPending_; }
    bool copied() const { return copied_; }
    // Whether there is a frame to draw: a selection, or the rubber band of a held button.
    bool showsFrame() const { return selectionMade_ || buttonDown_; }
    // nullopt: the overlay's own arrow.
    std::optional<Qt::CursorShape> cursor() const { return cursor_; }
    SelectionPhase phase() const;

private:
    void clear();
    Outcome copySelection();

    QRect bounds_;
    Edges edges_{-5, -5, -5, -5};
    bool selectionMade_ = false;
    bool buttonDown_ = false;
    bool handleLocked_ = false;
    Handle active_ = Handle::None;
    bool cancelPending_ = false;
    DragOrigin origin_;
    bool copied_ = false;
    std::optional<Qt::CursorShape> cursor_;
};

}  // namespace qg::capture
