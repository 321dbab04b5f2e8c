#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include "capture/desktop_snapshot.h"
#include "capture/region_selection.h"

class QTimer;

namespace qg::capture {

class InfoPanel;

struct RegionScreenshotOptions {
    bool includePointer = false;
    QColor frameColour{10, 100, 130};
    QColor infoFrameColour{Qt::black};
    QColor infoTextColour{Qt::black};
};

// "普通截图": the desktop frozen under a full-screen overlay, where the mouse draws a rectangle with eight
// handles that the mouse and keys adjust; a double click inside (or Enter) puts that part of the frozen
// desktop on the clipboard. Every redraw composes onto a copy of the snapshot and paints it at once. The
// selection is in the snapshot's own pixels, so that at any device-pixel ratio each display pixel can be
// an edge.
class RegionScreenshot : public QDialog {
    Q_OBJECT
public:
    // Freezes the desktop, runs the overlay modally and returns whether an image went to the clipboard.
    static bool run(const RegionScreenshotOptions& options);

    RegionScreenshot(DesktopSnapshot snapshot, const RegionScreenshotOptions& options,
                     QWidget* parent = nullptr);

    const RegionSelection& selection() const { return selection_; }
    InfoPanel* panel() const { return panel_; }
    // The picture the overlay shows now.
    const QImage& frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The image pixel under the pointer: at the event, or now.
    QPoint pointerPixel(const QMouseEvent* event = nullptr) const;
    void afterMouse(QPoint pixel);
    std::optional<QColor> desktopPixel(QPoint pixel) const;
    void follow(const RegionSelection::Outcome& outcome);
    void compose(QPoint pointer);
    void updateCursor();
    void slidePanel();

    DesktopSnapshot snapshot_;
    RegionScreenshotOptions options_;
    RegionSelection selection_;
    QImage frame_;
    QCursor arrow_;
    InfoPanel* panel_;
    QTimer* slide_;
    int slideSteps_ = 0;
};

}  // namespace qg::capture
