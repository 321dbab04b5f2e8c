#pragma once

#include <QRect>
#include <QSize>

// Where the scanner window's controls sit for a client size. At the default size every control keeps the
// place it was designed for and a status line sits below them; a larger window gives its room to the name
// list (height) and the result list (width and height), and the controls below them move down with them.
// The boxes and the buttons above the lists never move.
namespace qg::scanner {

inline constexpr QSize kDefaultClientSize(584, 468);

struct ScannerLayout {
    QRect nameList;
    QRect singleName;
    QRect add;
    QRect importButton;
    QRect exportButton;
    QRect resultList;
    QRect start;
    QRect pause;
    QRect stop;
    QRect clearResults;
    QRect status;
};

// The layout for a client size; sizes below the default are taken as the default.
ScannerLayout scannerLayout(QSize client);

}  // namespace qg::scanner
