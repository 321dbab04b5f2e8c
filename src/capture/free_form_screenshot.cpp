#include "capture/free_form_screenshot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/clipboard.h"

namespace qg::capture {

void FreeFormScreenshot::run(const FreeFormScreenshotOptions& options) {
    FreeFormScreenshot overlay(takeDesktopSnapshot(options.includePointer), options);
    overlay.exec();
}

FreeFormScreenshot::FreeFormScreenshot(DesktopSnapshot snapshot, const FreeFormScreenshotOptions& options,
                                       QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      snapshot_(std::move(snapshot)) {
    setWindowTitle(QStringLiteral("vista截图"));
    setObjectName(QStringLiteral("vista截图"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(snapshot_.bounds);
    setCursor(Qt::CrossCursor);
    const QImage dot(QStringLiteral(":/capture/dot.png"));
    dot_ = recoloured(dot, options.trailColour);
    whiteDot_ = recoloured(dot, Qt::white);
    frame_ = snapshot_.image;
}

void FreeFormScreenshot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    grabKeyboard();
}

void FreeFormScreenshot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

void FreeFormScreenshot::drawDots(const std::vector<QPoint>& points) {
    if (points.empty()) {
        return;
    }
    // The trail is in image pixels; the dots keep the size they have on the rest of the desktop.
    QPainter painter(&frame_);
    for (const QPoint& point : points) {
        painter.drawImage(snapshot_.logicalOf(point) - QPointF(kDotOffset, kDotOffset), dot_);
    }
    update();
}

void FreeFormScreenshot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = pointerPixel(event);
    frame_ = snapshot_.image;
    trail_.start(point);
    drawing_ = true;
    drawDots({point});
}

void FreeFormScreenshot::mouseMoveEvent(QMouseEvent* event) {
    if (drawing_) {
        drawDots(trail_.moveTo(pointerPixel(event)));
    }
}

QPoint FreeFormScreenshot::pointerPixel(const QMouseEvent* event) const {
    // The event's position is device-independent and may miss odd device pixels: the window system's
    // own position refines it.
    return snapshot_.pixelOf(event != nullptr ? devicePointerOf(event->globalPosition()) : devicePointer());
}

void FreeFormScreenshot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        releaseKeyboard();
        reject();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!drawing_) {
        // A release whose press went elsewhere (the click that opened the overlay, a press before it was
        // up): a click without a drag, which ends the overlay like any other.
        releaseKeyboard();
        reject();
        return;
    }
    drawing_ = false;
    drawDots(trail_.close());
    // A click without a drag encloses nothing: the clipboard is left as it was.
    const QImage cut = cutOut(snapshot_.image, QPoint(0, 0), trail_.points(), whiteDot_);
    if (!cut.isNull()) {
        platform::SystemClipboard().setImage(cut);
        copied_ = true;
    }
    releaseKeyboard();
    done(copied_ ? QDialog::Accepted : QDialog::Rejected);
}

void FreeFormScreenshot::keyPressEvent(QKeyEvent* event) {
    // Esc leaves as the right button does; no other key means anything here.
    if (event->key() == Qt::Key_Escape) {
        releaseKeyboard();
        reject();
    }
}

}  // namespace qg::capture
