/*
 * Shows the colour under the pointer and the current phase's help lines in white over a fixed
 * picture. report stores both and repaints only when one of them changed, and paintEvent lays the
 * texts out with panelTextRects.
 */
#include "capture/info_panel.h"

#include <QPainter>

namespace qg::capture {

InfoPanel::InfoPanel(QWidget* overlay) : QWidget(overlay), picture_(QStringLiteral(":/capture/panel.png")) {
    setObjectName(QStringLiteral("infoPanel"));
    resize(172, 146);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InfoPanel::report(QColor pixel, SelectionPhase phase) {
    if (pixel == pixel_ && phase == phase_) {
        return;
    }
    pixel_ = pixel;
    phase_ = phase;
    update();
}

void InfoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    painter.setPen(Qt::white);
    const QList<PanelLine> help = helpLines(phase_);
    const QList<QRect> rects = panelTextRects(help, width());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
    // panelTextRects puts the pixel line's rectangle first, so help line i lands in rects[i + 1].
    painter.drawText(rects[0], flags, pixelLine(pixel_));
    for (int i = 0; i < help.size(); ++i) {
        painter.drawText(rects[i + 1], flags, help[i].text);
    }
}

}  // namespace qg::capture
