#pragma once

#include <QLabel>

namespace qg::shell {

// The banner picture box "图片框1": shows one picture, clipped to the box, and reports left clicks.
class BannerBox : public QLabel {
    Q_OBJECT
public:
    explicit BannerBox(QWidget* parent = nullptr);

    // Shows the picture in these bytes; bytes that hold no picture show nothing.
    void showPicture(const QByteArray& bytes);
    bool hasPicture() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace qg::shell
