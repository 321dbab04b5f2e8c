/*
 * Gives GoogleTest readable printers for QPoint and Edges, so a failed comparison shows
 * coordinates. Each printer sits in its type's namespace, Qt's for QPoint, so that
 * argument-dependent lookup finds it.
 */
#pragma once

#include <QPoint>
#include <ostream>

#include "capture/selection_geometry.h"

// Points and selections in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "QPoint(" << point.x() << ", " << point.y() << ')';
}
QT_END_NAMESPACE

namespace qg::capture {

inline void PrintTo(const Edges& e, std::ostream* out) {
    *out << "Edges(" << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom << ')';
}

}  // namespace qg::capture
