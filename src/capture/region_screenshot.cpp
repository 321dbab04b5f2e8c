#include "capture/region_screenshot.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "capture/info_panel.h"
#include "platform/clipboard.h"

namespace qg::capture {

namespace {

// The panel slides down from above the desktop in 34 steps of 5 pixels, one every 8 ms, to top 10.
constexpr int kPanelStartTop = -160;
constexpr int kSlideStep = 5;
constexpr int kSlideSteps = 34;
constexpr int kSlideIntervalMs = 8;
constexpr int kPanelLeft = 10;

}  // namespace

bool RegionScreenshot::run(const RegionScreenshotOptions& options) {
    RegionScreenshot overlay(takeDesktopSnapshot(options.includePointer), options);
    return overlay.exec() == QDialog::Accepted;
}

RegionScreenshot::RegionScreenshot(DesktopSnapshot snapshot, const RegionScreenshotOptions& options,
                                   QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      snapshot_(std::move(snapshot)),
      options_(options),
      selection_(QRect(QPoint(0, 0), snapshot_.image.size())),
      arrow_(QPixmap(QStringLiteral(":/capture/arrow.png")), 0, 0) {
    setWindowTitle(QStringLiteral("普通截图"));
    setObjectName(QStringLiteral("普通截图"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setGeometry(snapshot_.bounds);
    setCursor(arrow_);
    // The info box's lines are 12 pixels apart: the small default GUI font fits them.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    frame_ = snapshot_.image;

    panel_ = new InfoPanel(this);
    panel_->move(kPanelLeft, kPanelStartTop);
    slide_ = new QTimer(this);
    slide_->setInterval(kSlideIntervalMs);
    connect(slide_, &QTimer::timeout, this, &RegionScreenshot::slidePanel);
}

void RegionScreenshot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    grabKeyboard();  // Esc and the arrow keys reach the overlay whichever window had the focus
    if (slideSteps_ == 0) {
        slide_->start();
    }
}

void RegionScreenshot::slidePanel() {
    panel_->move(panel_->x(), panel_->y() + kSlideStep);
    if (++slideSteps_ == kSlideSteps) {
        slide_->stop();
    }
}

QPoint RegionScreenshot::pointerPixel(const QMouseEvent* event) const {
    // The event's position is device-independent and may miss odd device pixels: the window system's
    // own position refines it.
    return snapshot_.pixelOf(event != nullptr ? devicePointerOf(event->globalPosition()) : devicePointer());
}

void RegionScreenshot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

void RegionScreenshot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint pixel = pointerPixel(event);
        selection_.leftDown(pixel);
        afterMouse(pixel);
    }
}

void RegionScreenshot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pixel = pointerPixel(event);
    selection_.mouseMove(pixel);
    afterMouse(pixel);
}

void RegionScreenshot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint pixel = pointerPixel(event);
        selection_.leftUp(pixel);
        afterMouse(pixel);
    } else if (event->button() == Qt::RightButton) {
        follow(selection_.rightUp());
    }
}

void RegionScreenshot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        follow(selection_.doubleClick(pointerPixel(event)));
    }
}

void RegionScreenshot::keyPressEvent(QKeyEvent* event) {
    follow(selection_.key(event->key(), event->modifiers() & ~Qt::KeypadModifier, pointerPixel()));
}

void RegionScreenshot::closeEvent(QCloseEvent* event) {
    if (!selection_.closeRequest()) {
        event->ignore();
        afterMouse(pointerPixel());
        return;
    }
    event->accept();
    reject();
}

void RegionScreenshot::afterMouse(QPoint pixel) {
    compose(pixel);
    updateCursor();
    // The panel keeps out of the pointer's way; it lives in the overlay's device-independent pixels.
    const QPoint local = snapshot_.logicalOf(pixel).toPoint();
    if (panel_->geometry().contains(local)) {
        const QRect bounds = snapshot_.bounds;
        panel_->move(dodgedPanelLeft(local.x() + bounds.left(), bounds, panel_->width()) - bounds.left(),
                     panel_->y());
    }
    panel_->report(desktopPixel(pixel).value_or(panel_->pixel()), selection_.phase());
}

std::optional<QColor> RegionScreenshot::desktopPixel(QPoint pixel) const {
    // The desktop's own pixel, from the snapshot: the live screen would give the overlay's frame and
    // handles under the pointer, and before the repaint of this very move at that.
    if (!snapshot_.image.valid(pixel)) {
        return std::nullopt;
    }
    return snapshot_.image.pixelColor(pixel);
}

void RegionScreenshot::follow(const RegionSelection::Outcome& outcome) {
    if (outcome.copy) {
        platform::SystemClipboard().setImage(snapshot_.copy(*outcome.copy));
    }
    if (outcome.close) {
        releaseKeyboard();
        done(outcome.copy ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    afterMouse(pointerPixel());
}

void RegionScreenshot::updateCursor() {
    // While the button is held the cursor stays as the press found it.
    if (selection_.buttonDown()) {
        return;
    }
    if (const std::optional<Qt::CursorShape> shape = selection_.cursor()) {
        setCursor(*shape);
    } else {
        setCursor(arrow_);
    }
}

void RegionScreenshot::compose(QPoint pointer) {
    frame_ = snapshot_.image.copy();
    if (selection_.showsFrame()) {
        // The frame and handles in image pixels, where the selection lives.
        const qreal ratio = frame_.devicePixelRatio();
        frame_.setDevicePixelRatio(1);
        {
            QPainter painter(&frame_);
            const QRect rect = toRect(selection_.edges());
            painter.setPen(QPen(options_.frameColour, 1));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            for (const QRect& square : handleSquares(normalised(selection_.edges()))) {
                painter.fillRect(square, options_.frameColour);
            }
        }
        frame_.setDevicePixelRatio(ratio);
        // The info box's text at the size of the rest of the desktop's text.
        const QPoint local = snapshot_.logicalOf(pointer).toPoint();
        if (selection_.buttonDown() && !panel_->geometry().contains(local)) {
            QPainter painter(&frame_);
            const QPoint at = infoBoxPosition(local, QRect(QPoint(0, 0), snapshot_.bounds.size()));
            painter.setFont(font());
            painter.setPen(options_.infoTextColour);
            const QStringList lines = infoBoxLines(selection_.edges(), pointer);
            for (int i = 0; i < lines.size(); ++i) {
                painter.drawText(QRect(at.x(), at.y() + i * kInfoLineSpacing, 120, kInfoLineSpacing),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, lines[i]);
            }
            painter.setPen(QPen(options_.infoFrameColour, 1));
            painter.setBrush(Qt::NoBrush);
            const QRect box = infoBoxFrame(at);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    update();
}

}  // namespace qg::capture
