#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>

#include "capture/desktop_snapshot.h"
#include "capture/lasso.h"

namespace qg::capture {

struct FreeFormScreenshotOptions {
    bool includePointer = false;
    QColor trailColour{255, 128, 192};
};

// "vista截图": the desktop frozen under a full-screen overlay, where the held left button draws a lasso as
// a trail of soft dots; the release closes the loop and puts what it encloses on the clipboard, white
// outside the lasso. The right button leaves without copying.
class FreeFormScreenshot : public QDialog {
    Q_OBJECT
public:
    // Freezes the desktop and runs the overlay modally.
    static void run(const FreeFormScreenshotOptions& options);

    FreeFormScreenshot(DesktopSnapshot snapshot, const FreeFormScreenshotOptions& options,
                       QWidget* parent = nullptr);

    // Whether the last release put an image on the clipboard (false after fewer than three points).
    bool copied() const { return copied_; }
    const LassoTrail& trail() const { return trail_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The image pixel under the pointer at the event: the trail is kept in the snapshot's own pixels.
    QPoint pointerPixel(const QMouseEvent* event = nullptr) const;
    void drawDots(const std::vector<QPoint>& points);

    DesktopSnapshot snapshot_;
    QImage dot_;
    QImage whiteDot_;
    QImage frame_;  // the snapshot with the trail drawn so far
    LassoTrail trail_;
    bool drawing_ = false;
    bool copied_ = false;
};

}  // namespace qg::capture
