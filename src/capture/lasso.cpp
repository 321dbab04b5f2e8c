/*
 * Turns mouse positions into a lasso and cuts what it encloses out of a snapshot. linePixels walks
 * each move pixel by pixel, and LassoTrail keeps every fourth of those pixels, so dots stay evenly
 * spaced however fast the mouse moves. cutOut makes an odd-even polygon of the recorded points,
 * rims the snapshot with white dots and copies the inside onto white. start comes first, then
 * moveTo for each move, then close.
 */
#include "capture/lasso.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <cstdlib>

namespace qg::capture {

std::vector<QPoint> linePixels(QPoint from, QPoint to) {
    // Bresenham's walk over the longer axis; the end pixel is not drawn.
    std::vector<QPoint> pixels;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint p = from;
    // Both steps can fire in one turn, which makes a diagonal step: from (0,0) to (2,2) the walk
    // yields (0,0) and (1,1), then stops on reaching (2,2).
    while (p != to) {
        pixels.push_back(p);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
    return pixels;
}

void LassoTrail::start(QPoint point) {
    points_.clear();
    start_ = point;
    last_ = point;
}

std::vector<QPoint> LassoTrail::moveTo(QPoint point) {
    // Example: a move 10 pixels to the right gives pixels 0..9 and records indices 4 and 8. last_
    // becomes the +8 pixel, so the next move starts 2 short of the pointer and keeps the 4-pixel
    // spacing.
    const std::vector<QPoint> pixels = linePixels(last_, point);
    std::vector<QPoint> recorded;
    // The first pixel is the last point itself; of the rest, every fourth.
    for (size_t i = 4; i < pixels.size(); i += 4) {
        recorded.push_back(pixels[i]);
    }
    if (!recorded.empty()) {
        last_ = recorded.back();
        points_.insert(points_.end(), recorded.begin(), recorded.end());
    }
    return recorded;
}

std::vector<QPoint> LassoTrail::close() {
    // The walk back can stop up to three pixels short of start_; the polygon region built in
    // cutOut joins the last point to the first anyway.
    return moveTo(start_);
}

QImage recoloured(const QImage& dot, QColor colour) {
    // Unpremultiplied ARGB32 lets each pixel be rewritten as a plain QRgb, keeping its alpha and
    // replacing only the colour.
    QImage image = dot.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]));
        }
    }
    return image;
}

QImage cutOut(QImage snapshot, QPoint origin, const std::vector<QPoint>& lasso, const QImage& whiteDot) {
    if (lasso.size() < 3) {
        return {};
    }
    QPolygon polygon;
    for (const QPoint& point : lasso) {
        polygon << point - origin;
    }
    // Everything in the snapshot's own pixels; only the rim's dots keep their device-independent size.
    const qreal ratio = snapshot.devicePixelRatio();
    snapshot.setDevicePixelRatio(1);
    {
        QPainter rim(&snapshot);
        // Example: a 20×20 dot of ratio 1 on a ratio-2 snapshot is drawn 40×40 device pixels, 20
        // pixels up and left of its point.
        const QSizeF dotSize = QSizeF(whiteDot.size()) / whiteDot.devicePixelRatio() * ratio;
        for (const QPoint& point : polygon) {
            rim.drawImage(QRectF(QPointF(point) - QPointF(kDotOffset, kDotOffset) * ratio, dotSize),
                          whiteDot);
        }
    }
    // The rim is painted before the cut, so its dots on the outline show at the cut-out's edge.
    // Points that enclose no pixel, such as points on one line, give an empty box and a null
    // image.
    const QRegion region(polygon, Qt::OddEvenFill);
    const QRect box = region.boundingRect();
    if (box.isEmpty()) {
        return {};
    }
    QImage cut(box.size(), QImage::Format_RGB32);
    cut.fill(Qt::white);
    {
        QPainter painter(&cut);
        // The clip is in the cut's coordinates, so the region is shifted by the box's top-left, as
        // the source rectangle is.
        painter.setClipRegion(region.translated(-box.topLeft()));
        painter.drawImage(QPoint(0, 0), snapshot, box);
    }
    // Restoring the ratio gives the cut-out the logical size of that part of the desktop.
    cut.setDevicePixelRatio(ratio);
    return cut;
}

}  // namespace qg::capture
