#include "capture/desktop_snapshot.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/desktop_root.h"
#include "platform/pointer_position.h"

namespace qg::capture {

namespace {

// What screen shows inside global (desktop coordinates), as it is displayed.
QPixmap grabOf(QScreen* screen, QRect global) {
    // Where one window spans all monitors (X11's root), it is grabbed in desktop coordinates, which mean
    // the same in every Qt version; elsewhere the screen itself, relative to its top-left.
    if (const WId root = platform::desktopRootWindow()) {
        return screen->grabWindow(root, global.x(), global.y(), global.width(), global.height());
    }
    const QPoint local = global.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, local.x(), local.y(), global.width(), global.height());
}

// The pointer as the desktop shows it, hot spot at the point (a plain arrow: the system's cursor image is
// not available to programs on every platform).
void drawPointer(QPainter& painter, QPoint at) {
    const QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow.translated(at));
    painter.restore();
}

// A monitor's top-left is the same in device and device-independent pixels; inside it positions scale by
// its ratio.
QRect deviceGeometry(const QScreen* screen) {
    const QRect geometry = screen->geometry();
    return {geometry.topLeft(), (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize()};
}

QScreen* screenOfDevice(QPoint device) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (deviceGeometry(screen).contains(device)) {
            return screen;
        }
    }
    return nullptr;
}

// The device-independent position of a device pixel on screen, unrounded.
QPointF logicalOnScreen(const QScreen* screen, QPoint device) {
    const QPoint origin = screen->geometry().topLeft();
    return QPointF(origin) + QPointF(device - origin) / screen->devicePixelRatio();
}

QPoint floored(QPointF point) {
    return {static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y()))};
}

}  // namespace

QPoint DesktopSnapshot::pixelOf(QPoint device) const {
    const qreal ratio = image.devicePixelRatio();
    const QScreen* screen = screenOfDevice(device);
    const QPointF logical = screen != nullptr ? logicalOnScreen(screen, device) : QPointF(device) / ratio;
    // Half a pixel in, so that a ratio's rounding cannot tip a pixel into its neighbour.
    return floored((logical - QPointF(bounds.topLeft())) * ratio + QPointF(0.5, 0.5));
}

QPointF DesktopSnapshot::logicalOf(QPoint pixel) const {
    return QPointF(pixel) / image.devicePixelRatio();
}

QImage DesktopSnapshot::copy(QRect pixels) const {
    QImage part = image.copy(pixels);
    part.setDevicePixelRatio(image.devicePixelRatio());
    return part;
}

QPoint devicePointer() {
    if (const std::optional<QPoint> native = platform::nativePointerPosition()) {
        return *native;
    }
    return devicePointerOf(QCursor::pos());
}

QPoint devicePointerOf(QPointF global) {
    const QScreen* screen = QGuiApplication::screenAt(global.toPoint());
    if (screen == nullptr) {
        return global.toPoint();
    }
    const qreal ratio = screen->devicePixelRatio();
    const QPointF origin = screen->geometry().topLeft();
    const QPointF device = origin + (global - origin) * ratio;
    if (const std::optional<QPoint> native = platform::nativePointerPosition()) {
        const QPointF apart = QPointF(*native) - device;
        if (std::abs(apart.x()) < ratio && std::abs(apart.y()) < ratio) {
            return *native;
        }
    }
    return device.toPoint();
}

QRect desktopBounds() {
    QRect bounds;
    for (QScreen* screen : QGuiApplication::screens()) {
        bounds |= screen->geometry();
    }
    return bounds;
}

DesktopSnapshot takeDesktopSnapshot(bool includePointer) {
    DesktopSnapshot snapshot;
    snapshot.bounds = desktopBounds();
    qreal ratio = 1.0;
    for (QScreen* screen : QGuiApplication::screens()) {
        ratio = std::max(ratio, screen->devicePixelRatio());
    }
    snapshot.image = QImage(snapshot.bounds.size() * ratio, QImage::Format_RGB32);
    snapshot.image.setDevicePixelRatio(ratio);
    snapshot.image.fill(Qt::black);  // gaps between monitors of different sizes
    QPainter painter(&snapshot.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QPixmap grab = grabOf(screen, geometry);
        painter.drawPixmap(QRect(geometry.topLeft() - snapshot.bounds.topLeft(), geometry.size()), grab);
    }
    if (includePointer) {
        drawPointer(painter, QCursor::pos() - snapshot.bounds.topLeft());
    }
    return snapshot;
}

std::optional<QColor> screenPixel(QPoint device) {
    QScreen* screen = screenOfDevice(device);
    if (screen == nullptr) {
        return std::nullopt;
    }
    // Grabs work in device-independent pixels: the one holding the device pixel comes as ratio x ratio
    // device pixels, of which the one asked for is picked.
    const QPoint logical = floored(logicalOnScreen(screen, device));
    const QImage grab = grabOf(screen, QRect(logical, QSize(1, 1))).toImage();
    if (grab.isNull()) {
        return std::nullopt;
    }
    const QPoint origin = screen->geometry().topLeft();
    const QPoint first = origin + floored(QPointF(logical - origin) * screen->devicePixelRatio());
    const QPoint inside = device - first;
    return grab.pixelColor(std::clamp(inside.x(), 0, grab.width() - 1),
                           std::clamp(inside.y(), 0, grab.height() - 1));
}

}  // namespace qg::capture
