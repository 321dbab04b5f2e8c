#pragma once

#include <QPoint>

class QWebEngineView;

namespace qg::shell {

// The web view of this program under a point of the screen, or nullptr when the point is over something
// else: how the element picker finds the page under the mouse.
QWebEngineView* webViewAtScreenPoint(const QPoint& globalPos);

}  // namespace qg::shell
