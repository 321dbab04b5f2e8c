/*
 * Turns a colour into the six text notations the colour picker shows, and gives the toggle caption
 * and hint for either picking state.
 */
#include "capture/colour_notations.h"

namespace qg::capture {

ColourNotations notationsOf(QColor colour) {
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    const auto hex = [](int component) {
        return QStringLiteral("%1").arg(component, 2, 16, QChar(u'0')).toUpper();
    };
    // Worked example: red 255, green 128, blue 0 gives the value 255 + 256·128 = 33023 and the hex
    // "#FF8000".
    return {QString::number(r + 256 * g + 65536 * b),
            QStringLiteral("%1，%2，%3").arg(r).arg(g).arg(b),
            QString::number(r),
            QString::number(g),
            QString::number(b),
            u'#' + hex(r) + hex(g) + hex(b)};
}

PickingTexts pickingTexts(bool picking) {
    if (picking) {
        return {QStringLiteral("结束取色"), QStringLiteral("按下ALT+F结束")};
    }
    return {QStringLiteral("开始取色"), QStringLiteral("按下ALT+F开始")};
}

}  // namespace qg::capture
