/*
 * Pure geometry for the main window. The tab strip follows the client size, and the page
 * rectangles follow the strip, split at the splitter's left edge in the two-pane view.
 */
#include "shell/window_layout.h"

#include <QtGlobal>

namespace qg::shell {

namespace {

QRect sizedRect(int left, int top, int width, int height) {
    // Only the size is clamped; left and top may still be negative.
    return QRect(left, top, qMax(0, width), qMax(0, height));
}

}  // namespace

QRect tabStripRect(QSize client) {
    // Example: a 1024 by 707 client gives 0, 40, 1024, 650.
    return sizedRect(0, kTabStripTop, client.width(), client.height() - 57);
}

QRect browserRectIn(QSize tabStripClient) {
    // Example: a 1024 by 650 strip gives 0, 24, 1024, 625.
    return sizedRect(0, kTabRowHeight, tabStripClient.width(), tabStripClient.height() - 25);
}

SingleLayout computeSingleLayout(QSize client) {
    const int w = client.width();
    const int h = client.height();
    SingleLayout layout{};
    layout.bannerLeft = w - 120;
    layout.statusBarTop = h - 22;
    layout.statusBarWidth = qMax(0, w + 3);
    layout.accountToolbarPos = QPoint(w - 180, h - 20);
    layout.targetIndicatorLeft = w - 240;
    layout.tabStrip = tabStripRect(client);
    layout.templateBrowser = browserRectIn(layout.tabStrip.size());
    layout.tabBrowser =
        sizedRect(0, kTabRowHeight, layout.templateBrowser.width(), layout.templateBrowser.height());
    return layout;
}

SplitLayout computeSplitLayout(QSize client, int splitterLeft) {
    SplitLayout layout{};
    layout.tabStrip = tabStripRect(client);
    const QSize strip = layout.tabStrip.size();
    layout.templateBrowser = sizedRect(0, kTabRowHeight, splitterLeft, strip.height() - 25);
    // Example: a 1024 by 650 strip with splitterLeft 510 gives template 0, 24, 510, 625 and right
    // browser 515, 64, 509, 625, in window coordinates.
    layout.rightBrowser =
        sizedRect(splitterLeft + kSplitterWidth, kTabStripTop + kTabRowHeight,
                  strip.width() - splitterLeft - kSplitterWidth, layout.templateBrowser.height());
    layout.tabBrowser =
        sizedRect(0, kTabRowHeight, layout.templateBrowser.width(), layout.templateBrowser.height());
    return layout;
}

int clampSplitterLeft(int x, int tabStripWidth) {
    // With a 1024-wide strip, x is kept within 0..1019; a strip narrower than 5 pins it at 0.
    return qBound(0, x, qMax(0, tabStripWidth - kSplitterWidth));
}

}  // namespace qg::shell
