#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <optional>

// The screen as displayed: every monitor of the virtual desktop frozen into one image, and single pixels
// read live for the colour picker. Pointer positions here are the display's own pixels ("device pixels"):
// at a device-pixel ratio of 2 a device-independent position cannot name an odd one.
namespace qg::capture {

struct DesktopSnapshot {
    QRect bounds;  // the virtual desktop in global (device-independent) pixels
    QImage image;  // covers bounds; its device-pixel ratio is the highest of the monitors'

    // The image pixel that shows the display's pixel `device`; the overlays work in image pixels.
    QPoint pixelOf(QPoint device) const;
    // The overlay's own (device-independent) position of an image pixel, for widgets and text placed in it.
    QPointF logicalOf(QPoint pixel) const;
    // The image pixels of rect (image pixels, inclusive of its right and bottom).
    QImage copy(QRect pixels) const;
};

// Where the mouse pointer is now, in device pixels of the virtual desktop.
QPoint devicePointer();
// The device pixel of a mouse event at the device-independent global position: the pointer's own position
// while it is still within that position's span (the event's may have been rounded to a whole
// device-independent pixel), else the event's, the pointer having moved on since.
QPoint devicePointerOf(QPointF global);

// The union of all monitors' geometries.
QRect desktopBounds();

// All monitors; with includePointer the mouse pointer is drawn in at its position.
DesktopSnapshot takeDesktopSnapshot(bool includePointer);

// The colour shown now at the display's pixel `device`; nullopt when no monitor shows it or it cannot be
// read.
std::optional<QColor> screenPixel(QPoint device);

}  // namespace qg::capture
