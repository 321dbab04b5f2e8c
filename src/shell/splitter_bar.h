#pragma once

#include <QWidget>

namespace qg::shell {

// The vertical splitter "浏览器分隔条": dragged with the mouse; when the button is released it reports its
// new left position in its parent's coordinates.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget* parent = nullptr);

signals:
    void moved(int left);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int leftFor(QMouseEvent* event) const;

    int grabOffset_ = -1;  // where in the bar the button went down; -1 while not dragging
};

}  // namespace qg::shell
