#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The places of the main window's controls in its two views, computed from the client size alone.
// Rectangles of children of the tab strip are in the tab strip's coordinates, the others in the main
// window's client coordinates. Widths and heights never go below zero.
namespace qg::shell {

// Fixed places of the main window's design.
inline constexpr int kTabStripTop = 40;
inline constexpr int kTabRowHeight = 24;
inline constexpr int kSplitterWidth = 5;
inline constexpr int kSplitterTop = 22;
inline constexpr int kDesignSplitterLeft = 510;

// The tab strip in both views: 0, 40, W, H - 57.
QRect tabStripRect(QSize client);

// The reference rectangle of every tab browser inside a tab strip of the given client size:
// 0, 24, client width, client height - 25.
QRect browserRectIn(QSize tabStripClient);

struct SingleLayout {
    int bannerLeft;            // W - 120
    int statusBarTop;          // H - 22
    int statusBarWidth;        // W + 3
    QPoint accountToolbarPos;  // W - 180, H - 20
    int targetIndicatorLeft;   // W - 240
    QRect tabStrip;
    QRect templateBrowser;
    QRect tabBrowser;  // every entry of the browser list
};

struct SplitLayout {
    QRect tabStrip;
    QRect templateBrowser;  // 0, 24, s, tab strip client height - 25
    QRect rightBrowser;     // s + 5, 64, tab strip client width - s - 5, template height
    QRect tabBrowser;
};

SingleLayout computeSingleLayout(QSize client);
SplitLayout computeSplitLayout(QSize client, int splitterLeft);

// Where a splitter dragged to x may stay: inside the tab strip, its whole width visible.
int clampSplitterLeft(int x, int tabStripWidth);

}  // namespace qg::shell
