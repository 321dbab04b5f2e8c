#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <vector>

// The free-form screenshot without a window: the pixel walk that spaces the trail's dots, the trail of
// recorded points, the recoloured dot and the cut that whitens everything outside the closed trail.
namespace qg::capture {

// The pixels of the line from `from` to `to`, the first included and the last left out (so that consecutive
// lines share no pixel); empty when the two are equal.
std::vector<QPoint> linePixels(QPoint from, QPoint to);

// Dots are drawn with their top-left this far up and left of a recorded point.
inline constexpr int kDotOffset = 10;

// The points recorded while the mouse draws the lasso: every fourth pixel along the way.
class LassoTrail {
public:
    // Starts a new trail at point (not itself recorded).
    void start(QPoint point);
    // Records every fourth pixel of the line from the last recorded point to point and returns the new
    // ones; fewer than four pixels record nothing and leave the last point where it was, so short moves
    // add up.
    std::vector<QPoint> moveTo(QPoint point);
    // Closes the loop back to the start in the same way.
    std::vector<QPoint> close();

    const std::vector<QPoint>& points() const { return points_; }
    QPoint startPoint() const { return start_; }
    QPoint lastPoint() const { return last_; }

private:
    QPoint start_;
    QPoint last_;
    std::vector<QPoint> points_;
};

// The dot in colour, every pixel keeping its own opacity.
QImage recoloured(const QImage& dot, QColor colour);

// The cut-out of snapshot (whose top-left pixel is the point origin; the lasso's points are its pixels at
// any device-pixel ratio) inside the polygon of the lasso points (odd-even fill), sized to the polygon's
// bounding box, white outside the polygon; the snapshot gets whiteDot drawn at every point first, at its
// device-independent size, so the cut-out carries a soft white rim. A null image when fewer than three
// points make no polygon.
QImage cutOut(QImage snapshot, QPoint origin, const std::vector<QPoint>& lasso, const QImage& whiteDot);

}  // namespace qg::capture
