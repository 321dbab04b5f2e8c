#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "capture/overlay_texts.h"

namespace qg::capture {

// The rectangular screenshot's panel: the colour under the pointer and help lines for the current phase,
// in white over a picture of our own. It lets the mouse through to the overlay, which moves it away when
// the pointer comes over it.
class InfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* overlay);

    void report(QColor pixel, SelectionPhase phase);
    QColor pixel() const { return pixel_; }
    SelectionPhase phase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QColor pixel_{0, 0, 0};
    SelectionPhase phase_ = SelectionPhase::Idle;
};

}  // namespace qg::capture
