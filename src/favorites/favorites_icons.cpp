/*
 * Draws every picture of the favorites pane with QPainter into transparent pixmaps instead of
 * loading image files. Tree nodes get 16 x 16 pictures: a folder with a paler fill for an empty
 * category, a darker folder with two white lines for a category holding links, and a globe for a
 * link. The bookmark dialog gets a 32 x 32 five-pointed star. treeImage maps each TreeImage value
 * to one of these pictures.
 */
#include "favorites/favorites_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace qg::favorites {

namespace {

QPixmap folderPixmap(bool withLinks) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9a, 0x7b, 0x1e), 1));
    painter.setBrush(withLinks ? QColor(0xf5, 0xc2, 0x42) : QColor(0xfb, 0xe8, 0xb0));
    QPainterPath folder;
    // Coordinates end in .5 so that the 1-pixel antialiased pen falls on pixel centres and the
    // outline stays sharp.
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6.5, 3.5);
    folder.lineTo(8, 5);
    folder.lineTo(14.5, 5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    painter.drawPath(folder);
    if (withLinks) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
        painter.drawLine(QPointF(4, 10.5), QPointF(12, 10.5));
    }
    return pixmap;
}

QPixmap linkPixmap() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1));
    painter.setBrush(QColor(0xd6, 0xe8, 0xfb));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    painter.drawEllipse(QRectF(5, 1.5, 6, 13));
    return pixmap;
}

// Builds ten corners 36° (π/5) apart that alternate between outer and inner radius. They start at
// -π/2, which points straight up because Qt's y axis points down: corner 0 lies at centre + (0,
// -outer), and corner 1 lies at -54° on the inner radius.
QPolygonF star(QPointF centre, double outer, double inner) {
    QPolygonF points;
    for (int corner = 0; corner < 10; ++corner) {
        const double radius = corner % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + corner * M_PI / 5;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

}  // namespace

QIcon treeImage(TreeImage image) {
    switch (image) {
        case EmptyCategoryImage:
            return QIcon(folderPixmap(false));
        case CategoryWithLinksImage:
            return QIcon(folderPixmap(true));
        case LinkImage:
            // LinkImage, and any value outside the enum, falls through to the globe.
            break;
    }
    return QIcon(linkPixmap());
}

QPixmap bookmarkPicture() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xb0, 0x7a, 0x00), 1.5));
    painter.setBrush(QColor(0xff, 0xcc, 0x33));
    painter.drawPolygon(star(QPointF(16, 17), 14, 6));
    return pixmap;
}

}  // namespace qg::favorites
