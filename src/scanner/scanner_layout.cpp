/*
 * Computes each control's rectangle from the client size: the growth beyond the default, never
 * negative, widens the result list and the status line and lengthens both lists, while the
 * controls under the lists move down by the same height.
 */
#include "scanner/scanner_layout.h"

#include <algorithm>

namespace qg::scanner {

ScannerLayout scannerLayout(QSize client) {
    // A client 100 pixels taller than the default gives dy = 100: the name list becomes 228 high
    // and the controls under it drop by 100.
    const int dx = std::max(client.width() - kDefaultClientSize.width(), 0);
    const int dy = std::max(client.height() - kDefaultClientSize.height(), 0);
    ScannerLayout layout;
    layout.nameList = {16, 248, 96, 128 + dy};
    layout.singleName = {16, 384 + dy, 72, 20};
    layout.add = {96, 382 + dy, 56, 24};
    layout.importButton = {20, 414 + dy, 64, 24};
    layout.exportButton = {92, 414 + dy, 64, 24};
    layout.resultList = {200, 224, 360 + dx, 184 + dy};
    layout.start = {224, 416 + dy, 64, 24};
    layout.pause = {304, 416 + dy, 64, 24};
    layout.stop = {384, 416 + dy, 64, 24};
    layout.clearResults = {464, 416 + dy, 80, 24};
    layout.status = {16, 446 + dy, kDefaultClientSize.width() - 32 + dx, 20};
    return layout;
}

}  // namespace qg::scanner
