#pragma once

#include <QKeySequence>
#include <QList>
#include <functional>

class QWidget;

namespace qg::shell {

// Keys of a window (not system-wide): each of keys runs command while window is active, whichever of its
// widgets has the focus. The shortcuts are children of window.
void addWindowKeys(QWidget* window, const QList<QKeySequence>& keys, const std::function<void()>& command);

}  // namespace qg::shell
