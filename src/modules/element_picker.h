#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include "modules/element_pick.h"

// The step editor's element picker: a small target picture that the user presses, drags over a page of
// this program and releases.
namespace qg::modules {

// The 34 x 34 picture box. While the left button is held the picture rides on the pointer and the box keeps
// the mouse, so that moves over other windows still arrive.
class ElementPicker : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 34;

    explicit ElementPicker(QWidget* parent);

    bool isDragging() const { return dragging_; }

    // The target picture: a light-blue four-pointed star with a hole in its centre.
    static QPixmap targetPicture();

signals:
    // The pointer moved to globalPos while the button is held.
    void pointerMoved(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopDragging();

    bool dragging_ = false;
};

// Reads the element under a point of the screen from the page of the web view there, through the page
// script library. Answers arrive later; one that a newer request has overtaken is dropped, so the last
// element the pointer passed over wins.
class PickedElementReader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the page under globalPos; over anything that is not one of our web views nothing happens.
    void readAt(const QPoint& globalPos);

signals:
    void picked(const PickFill& fill);

private:
    quint64 lastRequest_ = 0;
};

}  // namespace qg::modules
