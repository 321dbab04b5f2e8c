#include "capture/desktop_snapshot.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/desktop_root.h"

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

}  // namespace

QImage DesktopSnapshot::copy(QRect rect) const {
    const qreal ratio = image.devicePixelRatio();
    const QRect local = rect.translated(-bounds.topLeft());
    const QRect device(std::lround(local.x() * ratio), std::lround(local.y() * ratio),
                       std::lround(local.width() * ratio), std::lround(local.height() * ratio));
    QImage part = image.copy(device);
    part.setDevicePixelRatio(ratio);
    return part;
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

std::optional<QColor> screenPixel(QPoint global) {
    QScreen* screen = QGuiApplication::screenAt(global);
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QPixmap grab = grabOf(screen, QRect(global, QSize(1, 1)));
    if (grab.isNull()) {
        return std::nullopt;
    }
    return grab.toImage().pixelColor(0, 0);
}

}  // namespace qg::capture
