/*
 * Binds each key sequence to one command through window-wide QShortcut objects owned by the
 * window, so they go away with it.
 */
#include "shell/window_keys.h"

#include <QShortcut>
#include <QWidget>

namespace qg::shell {

void addWindowKeys(QWidget* window, const QList<QKeySequence>& keys, const std::function<void()>& command) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, command);
    }
}

}  // namespace qg::shell
