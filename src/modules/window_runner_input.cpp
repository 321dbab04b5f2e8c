#include "modules/window_runner_input.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWidget>

namespace qg::modules {

WindowRunnerInput::WindowRunnerInput(QWidget* rightBrowser) : rightBrowser_(rightBrowser) {}

void WindowRunnerInput::pressTab() {
    if (!rightBrowser_) {
        return;
    }
    // A web view takes its keys through its focus proxy (the render widget) once it has shown a page.
    QWidget* target =
        rightBrowser_->focusProxy() != nullptr ? rightBrowser_->focusProxy() : rightBrowser_.data();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &release);
}

bool WindowRunnerInput::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        waitLocally(10);
    }
    return true;
}

}  // namespace qg::modules
