#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

// The screen as displayed: every monitor of the virtual desktop frozen into one image, and single pixels
// read live for the colour picker.
namespace qg::capture {

struct DesktopSnapshot {
    QRect bounds;  // the virtual desktop in global (device-independent) pixels
    QImage image;  // covers bounds; its device-pixel ratio is the highest of the monitors'

    // The part of the image under rect (global pixels), at full resolution.
    QImage copy(QRect rect) const;
};

// The union of all monitors' geometries.
QRect desktopBounds();

// All monitors; with includePointer the mouse pointer is drawn in at its position.
DesktopSnapshot takeDesktopSnapshot(bool includePointer);

// The colour shown at the global point now; nullopt when no monitor shows it or it cannot be read.
std::optional<QColor> screenPixel(QPoint global);

}  // namespace qg::capture
