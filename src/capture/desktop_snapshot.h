#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cmath>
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

// The desktop pixel that holds a pointer position: at a device-pixel ratio of 2 an odd device pixel lies at
// x.5, which rounding would give to the next pixel over.
inline QPoint pixelAt(QPointF global) {
    return QPoint(static_cast<int>(std::floor(global.x())), static_cast<int>(std::floor(global.y())));
}

// The colour shown at the global point now; nullopt when no monitor shows it or it cannot be read.
std::optional<QColor> screenPixel(QPoint global);

}  // namespace qg::capture
