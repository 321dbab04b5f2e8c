#pragma once

#include <QColor>
#include <QString>

// The six ways the colour picker writes a colour, and the captions that say what its toggle does next.
namespace qg::capture {

struct ColourNotations {
    QString value;  // R + 256·G + 65536·B in decimal
    QString rgb;    // "R，G，B" with the full-width comma
    QString red;
    QString green;
    QString blue;
    QString hex;  // "#RRGGBB", upper case

    friend bool operator==(const ColourNotations&, const ColourNotations&) = default;
};

ColourNotations notationsOf(QColor colour);

// The toggle's caption and the hint beside it name the action of the next toggle.
struct PickingTexts {
    QString toggleCaption;
    QString hint;
};

PickingTexts pickingTexts(bool picking);

}  // namespace qg::capture
