/*
 * Provides the drag handle that reports where the pointer is, and the reader that asks a page for
 * the element at a screen point. While the left button is held, ElementPicker emits pointerMoved
 * in global coordinates for every move and for the release. PickedElementReader::readAt takes such
 * a point, finds the web view there and calls the page script asynchronously. It numbers each
 * request, so only the newest answer becomes a PickFill and is emitted.
 */
#include "modules/element_picker.h"

#include <QCursor>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "shell/browser_view.h"
#include "shell/document_access.h"
#include "shell/page.h"

namespace qg::modules {

ElementPicker::ElementPicker(QWidget* parent) : QLabel(parent) {
    setFixedSize(kSize, kSize);
    setAlignment(Qt::AlignCenter);
    setPixmap(targetPicture());
    setToolTip(QStringLiteral("按住拖到网页元素上"));
}

QPixmap ElementPicker::targetPicture() {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    const double outer = kSize / 2.0 - 1.0;
    const double inner = outer * 0.3;
    QPainterPath star;
    // The eight corners alternate between the outer radius (16 for the 34-pixel box) and 30% of it
    // (4.8); the even corners point up, right, down and left.
    for (int corner = 0; corner < 8; ++corner) {
        const double radius = corner % 2 == 0 ? outer : inner;
        const QPointF directions[8] = {{0, -1}, {0.7071, -0.7071}, {1, 0},  {0.7071, 0.7071},
                                       {0, 1},  {-0.7071, 0.7071}, {-1, 0}, {-0.7071, -0.7071}};
        const QPointF point = centre + directions[corner] * radius;
        corner == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 3.5, 3.5);
    painter.setPen(QPen(QColor(0x2a, 0x7f, 0xc8), 1.0));
    painter.setBrush(QColor(0x9c, 0xd2, 0xf7));
    painter.drawPath(star.subtracted(hole));
    return picture;
}

void ElementPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    const QPixmap picture = targetPicture();
    setPixmap(QPixmap());
    // The picture becomes the cursor, with its hot spot at the centre, and the box is left empty;
    // the grab keeps move events coming while the pointer is outside the box.
    grabMouse(QCursor(picture, kSize / 2, kSize / 2));
    event->accept();
}

void ElementPicker::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        emit pointerMoved(event->globalPosition().toPoint());
    }
    event->accept();
}

void ElementPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        // The point of release counts like a last move.
        emit pointerMoved(event->globalPosition().toPoint());
        stopDragging();
    }
    event->accept();
}

void ElementPicker::hideEvent(QHideEvent* event) {
    // A box that disappears mid-drag must not keep the mouse.
    if (dragging_) {
        // stopDragging releases the grab and restores the picture; it is reached only while
        // dragging, so there is always a grab to release.
        stopDragging();
    }
    QLabel::hideEvent(event);
}

void ElementPicker::stopDragging() {
    releaseMouse();
    dragging_ = false;
    setPixmap(targetPicture());
}

void PickedElementReader::readAt(const QPoint& globalPos) {
    auto* view = qobject_cast<shell::BrowserView*>(shell::webViewAtScreenPoint(globalPos));
    if (view == nullptr) {
        return;
    }
    // The page measures in CSS pixels of its viewport; the view in zoomed ones.
    const QPointF inPage = QPointF(view->mapFromGlobal(globalPos)) / view->zoomFactor();
    // Each request takes the next number, and the callback compares it with lastRequest_, so an
    // answer overtaken by a newer request is dropped.
    const quint64 request = ++lastRequest_;
    const shell::ScriptCall call{shell::ScriptModule::Picker, QStringLiteral("elementAt"),
                                 QJsonArray{inPage.x(), inPage.y()}};
    view->browserPage().callScript(call, this, [this, request](const shell::ScriptResult& result) {
        if (request != lastRequest_ || !result.hasValue()) {
            return;
        }
        if (const auto element = PickedElement::fromAnswer(result.value)) {
            emit picked(pickFill(*element));
        }
    });
}

}  // namespace qg::modules
