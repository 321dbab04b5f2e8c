/*
 * Walks up from the widget under a screen point to the first web view among it and its parents,
 * stopping at its top-level window.
 */
#include "shell/document_access.h"

#include <QApplication>
#include <QWebEngineView>
#include <QWidget>

namespace qg::shell {

QWebEngineView* webViewAtScreenPoint(const QPoint& globalPos) {
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
            return view;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace qg::shell
