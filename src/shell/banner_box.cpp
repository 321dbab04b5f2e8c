/*
 * A clickable label that shows one picture decoded from bytes, or nothing at all.
 */
#include "shell/banner_box.h"

#include <QMouseEvent>
#include <QPixmap>

namespace qg::shell {

BannerBox::BannerBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
}

void BannerBox::showPicture(const QByteArray& bytes) {
    QPixmap picture;
    // Empty or undecodable bytes clear the box, so an old picture never lingers.
    if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
        setPixmap(picture);
    } else {
        clear();
    }
}

bool BannerBox::hasPicture() const {
    return !pixmap().isNull();
}

void BannerBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    // The press still reaches QLabel after clicked is emitted.
    QLabel::mousePressEvent(event);
}

}  // namespace qg::shell
